#pragma once

#include <QList>

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class PianoStateInterface;
class SingPattern;

// A stroke on one parameter curve of a singing pattern (0 pitch, 1 power,
// 2 volume). The canvas already wrote the stroke while the mouse moved; the
// command records it. A volume edit goes straight to the engine, so it is heard
// without rendering again.
class CurveEditCommand : public QvUndoCmd {
public:
    CurveEditCommand(PianoStateInterface* controller, std::shared_ptr<SingPattern> pattern, int start_index,
                     int curve_type, QList<float> old_values, QList<float> new_values, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    // Writes values from the start index, at most `count`, never past the curve.
    void WriteAndPublish(const QList<float>& values, int count);

    int start_index_;
    int curve_type_;
    QList<float> new_values_;
    QList<float> old_values_;
    PianoStateInterface* controller_;
    std::shared_ptr<SingPattern> pattern_;
};

}  // namespace quorvel
