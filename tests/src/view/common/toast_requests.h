#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel::test {

// Every message asked of the shared toast while this lives, with its level:
// shown, queued or dropped as a repeat alike.
class ToastRequests {
public:
    ToastRequests() {
        connection_ = QObject::connect(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested,
                                       [this](int level, const QString& text) { asked.append({level, text}); });
    }
    ~ToastRequests() { QObject::disconnect(connection_); }
    ToastRequests(const ToastRequests&) = delete;
    ToastRequests& operator=(const ToastRequests&) = delete;

    // The level of the latest message with this text; -1 when none was asked for.
    int LevelOf(const QString& text) const {
        for (auto it = asked.crbegin(); it != asked.crend(); ++it) {
            if (it->second == text) {
                return it->first;
            }
        }
        return -1;
    }

    QList<QPair<int, QString>> asked;

private:
    QMetaObject::Connection connection_;
};

}  // namespace quorvel::test
