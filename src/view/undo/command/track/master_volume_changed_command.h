#pragma once

#include "view/undo/command/track/mixer_value.h"
#include "view/undo/command/value_undo_cmd.h"

class QWidget;

namespace quorvel {

// The work's master volume in dB; the fader that built the command shows it.
class MasterVolumeChangedCommand : public ValueUndoCmd<float> {
public:
    explicit MasterVolumeChangedCommand(QWidget* volume_widget);

protected:
    void Apply(const float& volume) override;
    QString TextFor(const float& volume) const override {
        return QStringLiteral("设置整体响度：") + MixerCommandNumber(volume);
    }

private:
    QWidget* volume_widget_;
};

}  // namespace quorvel
