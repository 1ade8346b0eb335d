#pragma once

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

class QUndoStack;

namespace quorvel {

// The history view and its presenter, which owns the editor's one undo stack.
namespace UndoContract {

class ViewInterface : public BaseViewInterface {};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
    virtual QUndoStack* stack() const = 0;
};

}  // namespace UndoContract
}  // namespace quorvel
