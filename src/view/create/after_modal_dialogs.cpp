#include "view/create/after_modal_dialogs.h"

#include <QApplication>

#include <utility>

namespace quorvel {

namespace {
// Closing a dialog gives no signal the window hears; a person does not notice
// this much delay after it.
constexpr int kPollMs = 200;
}  // namespace

AfterModalDialogs::AfterModalDialogs(QObject* parent) : QObject(parent) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &AfterModalDialogs::RunWhenFree);
}

void AfterModalDialogs::Run(std::function<void()> action) {
    waiting_ = std::move(action);
    RunWhenFree();
}

void AfterModalDialogs::RunWhenFree() {
    if (QApplication::activeModalWidget() != nullptr) {
        poll_.start();
        return;
    }
    poll_.stop();
    // Taken first: the action may open a dialog and hand over again.
    std::function<void()> action = std::exchange(waiting_, nullptr);
    if (action) {
        action();
    }
}

}  // namespace quorvel
