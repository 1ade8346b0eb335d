#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class DownloadHandle;

struct DownloadHandlers {
    std::function<void(qint64 received, qint64 total)> progress;
    std::function<void()> success;
    std::function<void(const QString& error)> failure;
};

// One download into a file, resumed where the server accepts byte ranges. The
// body goes into "<path>.part" and is renamed onto the path once complete, so a
// file at the path is never left half written. A part left by a failed or
// cancelled download is resumed by the next download to that path; without one,
// an existing file at the path is the starting point:
//   its size equals the announced size: finished at once, the file untouched;
//   it is larger: the whole body is fetched;
//   it is smaller: the rest is fetched with "Range: bytes=<size>-" and appended.
// Without "Accept-Ranges: bytes" the whole body is fetched. Redirects are
// followed unless they lead from https to http. Exactly one of success and
// failure runs, then the transfer deletes itself.
class DownloadTransfer : public QObject {
    Q_OBJECT
public:
    DownloadTransfer(QNetworkAccessManager* manager, QUrl url, QString path, DownloadHandlers handlers,
                     std::shared_ptr<DownloadHandle> handle, QObject* parent);
    ~DownloadTransfer() override;

    void Start();
    // Ends a running transfer with its failure; the part file stays.
    void Abort();

private:
    void Get(qint64 range_start);
    void OnHeaders();
    void OnData();
    void OnFinished();
    bool OpenPart(bool append);
    void DropReply();
    void Succeed();
    void Fail(const QString& error);

    QNetworkAccessManager* manager_;
    QUrl url_;
    QString path_;
    QString part_path_;
    DownloadHandlers handlers_;
    std::shared_ptr<DownloadHandle> handle_;
    QNetworkReply* reply_ = nullptr;
    QFile part_;
    qint64 existing_size_ = -1;  // the starting point's size, -1 without one
    bool existing_is_part_ = false;
    bool ranged_ = false;  // the current reply answers a Range request
    qint64 offset_ = 0;    // bytes in the file before the current reply's body
    qint64 total_ = -1;
    bool ended_ = false;
};

}  // namespace quorvel
