#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "models/network/http/download_part.h"
#include "models/network/http/http_limits.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class DownloadHandle;

// The bounds of one download. Passing any fails it and removes its part file.
struct DownloadLimits {
    qint64 max_bytes = -1;  // the whole file, resumed part included; -1: none
    int stall_ms = HttpLimits::kStallTimeoutMs;  // no byte for this long; 0: none
    // Less than this many bytes per second over a window of `rate_window_ms`
    // fails; the windows follow each other from the headers of the reply that
    // carries the body on, measured by the clock, not by a timer's firing; 0: no
    // least rate.
    qint64 min_bytes_per_s = HttpLimits::kMinDownloadBytesPerS;
    int rate_window_ms = HttpLimits::kDownloadRateWindowMs;
    // Every file the editor fetches (pictures, audio, results, installers,
    // samples, packages) has content: an empty body is a failure.
    bool allow_empty = false;
    // The MD5 the caller knows the file by: a file at the path with this digest
    // is the file, and nothing is fetched (ExistingFile::kReplace only); a
    // fetched body of another digest fails. Empty: whatever lies at the path is
    // replaced by the whole body.
    QString vouched_md5;
};

// What the finished file does to a file already at its path.
enum class ExistingFile {
    kReplace,  // a file of ours: replaced in one step, or resumed from
    kKeep,     // perhaps the user's: kept; the download takes the first free
               // "<name> (N).<suffix>" at the end
};

struct DownloadHandlers {
    std::function<void(qint64 received, qint64 total)> progress;
    std::function<void(const QString& file)> success;  // the path the file ended at
    std::function<void(const QString& error)> failure;
};

// One download into a file, resumed where the server accepts byte ranges. The
// body goes into the transfer's own part file (DownloadPart) and is moved onto
// the path once complete, so a file at the path is never left half written. A
// part left by a failed download of the same address to the same path is the
// starting point of the next one:
//   its size equals the announced size: it is the file;
//   it is larger: the whole body is fetched;
//   it is smaller: the rest is fetched with "Range: bytes=<size>-" and appended,
//   when the reply's Content-Range starts there (else the whole body, once).
// No other file is ever taken as a part or a start: a file at the path may be
// another address's body (a material retitled, two pictures of one name), so the
// whole body is fetched, unless the caller vouches for the file by its digest
// (DownloadLimits::vouched_md5). The file must end at the announced size.
// Without "Accept-Ranges: bytes" the whole body is fetched. Up to five redirects
// are followed, only to https on the same host: the TLS settings belong to the
// host. Only a 200 (or the 206 of a resume) carries the file; any other answer
// fails the download. The body streams through a small buffer into the part.
// The stall time-out runs from the moment the request is sent, the rate floor
// from the body's headers: waiting for a free connection costs neither. A write
// that cannot land in the part (its folder gone) fails the download at once.
// A download that is cancelled, passes its size limit, stalls or trickles, or
// gets an answer that carries no file fails and leaves no part file behind (with
// ExistingFile::kKeep no failure leaves one, nor a client that goes before the
// download ends).
// More requests for the same address and path join the transfer (Join); each
// party gets exactly one of success and failure, and a party's cancel ends only
// its own wait until the last one cancels. Then the transfer deletes itself.
class DownloadTransfer : public QObject {
    Q_OBJECT
public:
    DownloadTransfer(QNetworkAccessManager* manager, QUrl url, QString path, DownloadHandlers handlers,
                     DownloadLimits limits, ExistingFile existing, std::shared_ptr<DownloadHandle> handle,
                     QObject* parent);
    ~DownloadTransfer() override;

    void Start();
    bool started() const { return started_; }
    const QUrl& url() const { return url_; }
    // One more party waiting for this file, told from now on.
    void Join(DownloadHandlers handlers, std::shared_ptr<DownloadHandle> handle);
    // The party of `handle` no longer waits: its failure runs. The last party's
    // cancel ends the transfer with its failure and removes its part file.
    void Cancel(const std::shared_ptr<DownloadHandle>& handle);

    static constexpr int kMaxRedirects = 5;

signals:
    // The transfer has ended, just before its parties are told.
    void SnEnded();

private:
    struct Party {
        DownloadHandlers handlers;
        std::shared_ptr<DownloadHandle> handle;
    };

    void Get(qint64 range_start);
    // A status that carries no file ends here: a redirect is followed, anything
    // else fails. True when the reply goes on to the body.
    bool AcceptStatus();
    void FollowRedirect();
    void OnHeaders();
    void OnData();
    void OnFinished();
    // Holds the part for a body from its start: the part left before, or a new one.
    bool HoldPartFromStart();
    bool IsVouchedFile() const;
    void DropReply();
    // A resumed reply that does not continue the part: the part goes and the whole
    // body is fetched, once; a second time the download fails.
    void RestartFromZero(const QString& reason);
    bool WithinLimit(qint64 bytes);
    void StartStallWait();
    // The rate windows start again: the body's headers are in.
    void StartRateWindows();
    // Judges every window that has ended by now; false when one fell short (the
    // transfer has failed) or the transfer has ended.
    bool CheckRate();
    void Progress(qint64 received, qint64 total);
    // Moves the complete part onto its path, as the existing-file rule says.
    void FinishPart();
    void Succeed(const QString& file);
    // Ends with the failure; a part file that must not be resumed is removed.
    void Fail(const QString& error, bool discard_part = false);
    // Ends the transfer: no more timers, replies or cancels; the parties to tell.
    std::vector<Party> End();

    QNetworkAccessManager* manager_;
    QUrl url_;
    QString path_;
    std::vector<Party> parties_;
    DownloadLimits limits_;
    ExistingFile existing_;
    QUrl current_url_;  // url_ or where its redirects led
    int redirects_ = 0;
    QTimer stall_timer_;
    QTimer rate_timer_;  // wakes the rate check at the end of a window
    QElapsedTimer rate_clock_;  // since the body's headers
    qint64 rate_window_ms_ = 0;
    qint64 windows_judged_ = 0;
    qint64 window_bytes_ = 0;  // body bytes that arrived in the current window
    QNetworkReply* reply_ = nullptr;
    DownloadPart part_;
    bool body_ = false;  // the current reply's body goes into the part
    qint64 part_size_ = -1;  // the size of the part left before, -1 without one
    bool ranged_ = false;  // the current reply answers a Range request
    qint64 offset_ = 0;    // bytes in the file before the current reply's body
    qint64 received_ = 0;  // bytes of the current reply's body written
    qint64 total_ = -1;
    bool restarted_ = false;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace quorvel
