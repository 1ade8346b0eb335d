/*
 * Stores a name in the pattern and repaints the scene, so the item can show it. Unlike the mute
 * and tone commands it makes no engine call.
 */
#pragma once

#include <QString>

#include "view/undo/command/pattern/pattern_value_cmd.h"

namespace quorvel {

// The name a pattern's item shows.
class PatternNameCmd : public PatternValueCmd<QString> {
public:
    PatternNameCmd(TrackStateInterface* controller, std::shared_ptr<Pattern> pattern, QUndoCommand* parent = nullptr)
        : PatternValueCmd(controller, std::move(pattern), parent) {}

protected:
    void Apply(const QString& name) override {
        if (pattern() != nullptr) {
            pattern()->set_name(name);
        }
        RepaintScene();
    }
};

}  // namespace quorvel
