#pragma once

#include <QString>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

// A command that sets one value (or one small record) of a model object: redo
// applies the new value, undo the old one, after the children of the base
// command. A class whose text shows the new value gives it in TextFor.
template <typename Value>
class ValueUndoCmd : public QvUndoCmd {
public:
    void SetNewValues(const Value& value) {
        new_value_ = value;
        const QString text = TextFor(value);
        if (!text.isNull()) {
            setText(text);
        }
    }
    void SetOldValues(const Value& value) { old_value_ = value; }
    const Value& old_value() const { return old_value_; }
    const Value& new_value() const { return new_value_; }

    void undo() override {
        QUndoCommand::undo();
        Apply(old_value_);
    }
    void redo() override {
        QUndoCommand::redo();
        Apply(new_value_);
    }

protected:
    using QvUndoCmd::QvUndoCmd;

    virtual void Apply(const Value& value) = 0;
    virtual QString TextFor(const Value&) const { return QString(); }

private:
    Value old_value_{};
    Value new_value_{};
};

// Numbers in command texts: shortest form, up to six significant digits.
inline QString CommandNumber(double value) { return QString::number(value, 'g', 6); }

}  // namespace quorvel
