#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "../../core/support/core_test_support.h"
#include "../common/toast_watch.h"

namespace quorvel::test {

// Clicks the child button named `name` of `parent`; false when there is none.
inline bool ClickChild(QWidget* parent, const char* name) {
    auto* button = parent == nullptr ? nullptr : parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button == nullptr) {
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The dialog of class T that is open (visible) now, or null.
template <typename T>
T* OpenDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(widget); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Runs `act` on the dialog of class T as soon as it shows (for dialogs run with
// exec, which does not return until they close).
template <typename T>
void WhenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (T* dialog = OpenDialog<T>()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

}  // namespace quorvel::test
