#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

#include "models/network/app_update_info.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel::test {

// Stands in for the network provider: lives on its own thread, takes the start
// page's requests from the bus (queued, as the real one does) and answers them
// as scripted, so the replies come back queued as well.
class FakeNetwork : public QObject {
public:
    // The update check's answer: null for a failure.
    std::shared_ptr<AppUpdateInfo> update_reply;
    // The account refresh's answer.
    bool refresh_succeeds = false;

    FakeNetwork() {
        moveToThread(&thread_);
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        connect(bus, &ModelProvider::SnReqCheckUpdateVersionByNet, this, [this, bus] {
            Record(QStringLiteral("update"));
            if (update_reply == nullptr) {
                emit bus->SnRepCheckUpdateVersionFailByNet(QStringLiteral("offline"));
            } else {
                emit bus->SnRepCheckUpdateVersionSuccessByNet(update_reply);
            }
        });
        connect(bus, &ModelProvider::SnReqRefreshUserInfoWithCorvaneTokenByNet, this,
                [this, bus](bool force, bool is_user_request) {
                    Record(QStringLiteral("refresh %1 %2").arg(force).arg(is_user_request));
                    if (refresh_succeeds) {
                        emit bus->SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet(is_user_request);
                    } else {
                        emit bus->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request, QString());
                    }
                });
        connect(bus, &ModelProvider::SnReqDownloadFileByNet, this,
                [this](QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id) {
                    Record(QStringLiteral("download %1 %2 %3 %4").arg(url, path).arg(int(type)).arg(hash_id));
                });
        thread_.start();
    }
    ~FakeNetwork() override {
        thread_.quit();
        thread_.wait();
    }

    QStringList Requests() const {
        QMutexLocker locker(&mutex_);
        return requests_;
    }

private:
    void Record(const QString& request) {
        QMutexLocker locker(&mutex_);
        requests_.append(request);
    }

    QThread thread_;
    mutable QMutex mutex_;
    QStringList requests_;
};

}  // namespace quorvel::test
