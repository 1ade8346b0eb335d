#pragma once

#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include "../../core/support/core_test_support.h"
#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/task/task_item.h"

namespace quorvel::test {

// Stands in for the network provider: records the job requests on the bus; the
// test answers with the reply signals itself.
class JobRequests : public QObject {
public:
    // The arguments keep the order of the signal's parameters.
    struct Request {
        QString name;
        QVariantList args;
    };

    JobRequests() {
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        // Passing this as context ends the connection with the recorder, since the bus lives on.
        // An emit from the same thread is recorded before it returns.
        connect(bus, &ModelProvider::SnReqCheckTaskStatus, this,
                [this](QString hash, bool is_first, QString task, QString format) {
                    requests.append({"check", {hash, is_first, task, format}});
                });
        connect(bus, &ModelProvider::SnReqUploadFileByNet, this,
                [this](QString url, QString path, NetworkProvider::UPLOAD_TYPE type, QString hash) {
                    // Stored as int, the enum compares with plain numbers and needs no meta-type
                    // of its own.
                    requests.append({"upload", {url, path, static_cast<int>(type), hash}});
                });
        connect(bus, &ModelProvider::SnReqDownloadFileByNet, this,
                [this](QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString hash) {
                    requests.append({"download", {url, path, static_cast<int>(type), hash}});
                });
    }

    int Count(const QString& name) const {
        int n = 0;
        for (const Request& r : requests) {
            n += r.name == name ? 1 : 0;
        }
        return n;
    }
    // Oldest first, and empty if no such request was made.
    QList<QVariantList> Of(const QString& name) const {
        QList<QVariantList> out;
        for (const Request& r : requests) {
            if (r.name == name) {
                out.append(r.args);
            }
        }
        return out;
    }

    QList<Request> requests;
};

// Toasts recorded instead of shown, a short wait between status queries and a
// data root of the test's own.
struct TaskTestScope {
    TaskTestScope() {
        // The lambda holds this scope's address, so the scope must stay where it was built until
        // the destructor removes the lambda.
        DialogSeams::Get().toast = [this](int level, const QString& text) { toasts.append({level, text}); };
        TaskItem::SetCheckWaitMs(10);
    }
    ~TaskTestScope() {
        DialogSeams::Reset();
        // The wait is static and would otherwise stay at 10 ms for later tests.
        TaskItem::SetCheckWaitMs(TaskItem::kCheckWaitMs);
    }
    QStringList ToastTexts() const {
        QStringList texts;
        for (const auto& toast : toasts) {
            texts.append(toast.second);
        }
        return texts;
    }
    ScopedDataRoot root;
    QList<QPair<int, QString>> toasts;
};

// An existing file of that name is replaced. The QFile closes on return, so the content is written
// out before the caller uses the path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

}  // namespace quorvel::test
