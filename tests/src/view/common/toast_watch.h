#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel::test {

// The toasts asked of the shared toast while the object lives: (level, text) in
// order, shown, queued or dropped as a repeat alike.
class ToastWatch {
public:
    ToastWatch() {
        connection_ = QObject::connect(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested,
                                       [this](int level, const QString& text) { toasts.append({level, text}); });
    }
    ~ToastWatch() { QObject::disconnect(connection_); }
    ToastWatch(const ToastWatch&) = delete;
    ToastWatch& operator=(const ToastWatch&) = delete;

    QString LastText() const { return toasts.isEmpty() ? QString() : toasts.last().second; }
    // The level of the latest toast with this text; -1 when none was asked for.
    int LevelOf(const QString& text) const {
        for (auto it = toasts.crbegin(); it != toasts.crend(); ++it) {
            if (it->second == text) {
                return it->first;
            }
        }
        return -1;
    }

    QList<QPair<int, QString>> toasts;

private:
    QMetaObject::Connection connection_;
};

}  // namespace quorvel::test
