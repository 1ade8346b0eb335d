#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_BPMSettingDialog;

// "曲速设置": one tempo between 30 and 400, starting at the default tempo of the
// preferences. Built without parent and deleted when closed; `accepted` comes
// before the deletion, so the opener's handler can still read GetBpm.
class BPMSettingDialog : public QDialog {
    Q_OBJECT
public:
    BPMSettingDialog();
    ~BPMSettingDialog() override;

    // Rewrites the field as the clamped tempo with one decimal.
    void ClampBpmText();
    float GetBpm();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_BPMSettingDialog> ui_;
};

}  // namespace quorvel
