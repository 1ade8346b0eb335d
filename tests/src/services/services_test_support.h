#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel::test {

// Stands in for the network provider's downloads: records every download request
// on the bus and, when told to, answers it like the network provider would.
class FakeDownloads : public QObject {
public:
    struct Request {
        QString url;
        QString path;
        NetworkProvider::DOWNLOAD_TYPE type;
        QString hash_id;
        bool file_existed_when_asked;
    };
    // Called for each request; writes nothing and answers nothing by default.
    std::function<void(const Request&)> on_request;

    FakeDownloads() {
        connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDownloadFileByNet, this,
                [this](QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id) {
                    Request request{url, path, type, hash_id, QFile::exists(path)};
                    requests.append(request);
                    if (on_request) {
                        on_request(request);
                    }
                });
    }

    static void Succeed(const Request& request, const QByteArray& content) {
        QFile file(request.path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
        file.close();
        emit Singleton<ModelProvider>::Instance()->SnRepDownloadSuccessByNet(request.url, request.path,
                                                                            request.type, request.hash_id);
    }

    QList<Request> requests;
};

inline QString Md5Hex(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

inline bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Collects Qt messages while alive.
class MessageCapture {
public:
    MessageCapture() {
        Lines().clear();
        previous_ = qInstallMessageHandler(&MessageCapture::Handle);
    }
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static QString All() { return Lines().join(QLatin1Char('\n')); }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) { Lines().append(message); }
    QtMessageHandler previous_;
};

}  // namespace quorvel::test

#include <QCoreApplication>
#include <QEvent>

#include "../core/support/core_test_support.h"

namespace quorvel::test {

// A fresh data root with the settings provider on the bus, released at the end.
class SettingsScope {
public:
    SettingsScope() { Singleton<ModelProvider>::Instance()->CreateLocalProvider(); }
    ~SettingsScope() {
        Singleton<ModelProvider>::Instance()->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const ScopedDataRoot& root() const { return root_; }

private:
    ScopedDataRoot root_;
};

}  // namespace quorvel::test
