#include "models/network/http/download_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "models/network/http/download_handle.h"
#include "models/network/http/tls_policy.h"
#include "util/file_util.h"

namespace quorvel {

namespace {

constexpr int kOk = 200;
constexpr int kPartial = 206;
constexpr int kMaxFreeNames = 1000;

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct ContentRange {
    bool valid = false;
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1;  // "*": not told
};

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*").
ContentRange ParseContentRange(const QByteArray& header) {
    ContentRange range;
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes ")) {
        return range;
    }
    const qsizetype dash = value.indexOf('-');
    const qsizetype slash = value.indexOf('/');
    if (dash < 0 || slash < dash) {
        return range;
    }
    bool first_ok = false;
    bool last_ok = false;
    range.first = value.mid(6, dash - 6).trimmed().toLongLong(&first_ok);
    range.last = value.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&last_ok);
    const QByteArray total = value.mid(slash + 1).trimmed();
    bool total_ok = total == "*";
    if (!total_ok) {
        range.total = total.toLongLong(&total_ok);
        total_ok = total_ok && range.total > range.last;
    }
    range.valid = first_ok && last_ok && total_ok && range.first >= 0 && range.last >= range.first;
    return range;
}

bool ReplaceFile(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves `from` onto `to` only while no file is there (errno EEXIST when one is),
// so a file made at `to` a moment ago is never replaced.
bool MoveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a hard link refuses an existing name as well.
    if (link(source.constData(), target.constData()) != 0) {
        return false;
    }
    unlink(source.constData());
    return true;
}

// "<dir>/<name> (n).<suffix>", the n-th name for `path` (the first is `path`).
QString NumberedPath(const QString& path, int n) {
    if (n <= 1) {
        return path;
    }
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = path.left(path.size() - suffix.size());
    return stem + QStringLiteral(" (%1)").arg(n) + suffix;
}

}  // namespace

DownloadTransfer::DownloadTransfer(QNetworkAccessManager* manager, QUrl url, QString path,
                                   DownloadHandlers handlers, DownloadLimits limits, ExistingFile existing,
                                   std::shared_ptr<DownloadHandle> handle, QObject* parent)
    : QObject(parent),
      manager_(manager),
      url_(std::move(url)),
      path_(std::move(path)),
      limits_(limits),
      existing_(existing),
      current_url_(url_),
      part_(url_, path_) {
    Join(std::move(handlers), std::move(handle));
    stall_timer_.setSingleShot(true);
    connect(&stall_timer_, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral("no data for %1 ms").arg(stall_timer_.interval()), true);
    });
    // The clock says when a window has ended; the timer only wakes the check.
    rate_timer_.setSingleShot(true);
    rate_timer_.setTimerType(Qt::PreciseTimer);
    connect(&rate_timer_, &QTimer::timeout, this, [this] {
        if (CheckRate()) {
            // A timer may fire early: it is set again for what is left of the window.
            rate_timer_.start(int((windows_judged_ + 1) * rate_window_ms_ - rate_clock_.elapsed()));
        }
    });
}

DownloadTransfer::~DownloadTransfer() {
    for (const Party& party : parties_) {
        party.handle->Detach();
    }
    DropReply();
    // Gone with its client before it ended (the editor quits): a part beside a
    // file that may be the person's is no file anyone resumes, and it would stay
    // in their folder under a name of hex digits.
    if (!ended_ && existing_ == ExistingFile::kKeep) {
        part_.Discard();
    }
}

void DownloadTransfer::Join(DownloadHandlers handlers, std::shared_ptr<DownloadHandle> handle) {
    handle->Attach(this);
    parties_.push_back(Party{std::move(handlers), std::move(handle)});
}

void DownloadTransfer::Start() {
    started_ = true;
    // Only the part made for this address and path; held from here on, so no
    // other editor continues it meanwhile.
    if (part_.HoldLeftPart()) {
        part_size_ = part_.size();
    } else if (IsVouchedFile()) {
        // Told after the caller has heard of the start, as for any other end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!ended_) {
                    const qint64 size = QFileInfo(path_).size();
                    Progress(size, size);
                    Succeed(path_);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    Get(-1);
}

bool DownloadTransfer::IsVouchedFile() const {
    // A file at the path may be another address's body: only its digest says it
    // is this one's.
    return existing_ == ExistingFile::kReplace && !limits_.vouched_md5.isEmpty() &&
           FileUtil::FileMd5Equals(path_, limits_.vouched_md5);
}

void DownloadTransfer::Cancel(const std::shared_ptr<DownloadHandle>& handle) {
    if (ended_) {
        return;
    }
    const auto party = std::find_if(parties_.begin(), parties_.end(),
                                    [&handle](const Party& p) { return p.handle == handle; });
    if (party == parties_.end()) {
        return;
    }
    if (parties_.size() == 1) {
        Fail(QStringLiteral("cancelled"), true);
        return;
    }
    // The others still want the file.
    const Party leaving = *party;
    parties_.erase(party);
    leaving.handle->Detach();
    if (leaving.handlers.failure) {
        leaving.handlers.failure(QStringLiteral("cancelled"));
    }
}

void DownloadTransfer::StartStallWait() {
    const int stall_ms = HttpLimits::Effective(limits_.stall_ms);
    if (stall_ms > 0) {
        stall_timer_.setInterval(stall_ms);
        stall_timer_.start();
    }
}

void DownloadTransfer::StartRateWindows() {
    const int window_ms = HttpLimits::EffectiveRateWindow(limits_.rate_window_ms);
    if (limits_.min_bytes_per_s <= 0 || window_ms <= 0) {
        return;
    }
    rate_window_ms_ = window_ms;
    windows_judged_ = 0;
    window_bytes_ = 0;
    rate_clock_.start();
    rate_timer_.start(window_ms);
}

bool DownloadTransfer::CheckRate() {
    if (ended_) {
        return false;
    }
    if (rate_window_ms_ <= 0) {
        return true;
    }
    // Each window on its own: a fast start must not carry a trickle after it.
    const qint64 least = limits_.min_bytes_per_s * rate_window_ms_ / 1000;
    const qint64 now = rate_clock_.elapsed();
    while (now >= (windows_judged_ + 1) * rate_window_ms_) {
        if (window_bytes_ < least) {
            Fail(QStringLiteral("less than %1 bytes in %2 ms (%3 arrived)")
                     .arg(least)
                     .arg(rate_window_ms_)
                     .arg(window_bytes_),
                 true);
            return false;
        }
        ++windows_judged_;
        window_bytes_ = 0;
    }
    return true;
}

void DownloadTransfer::Progress(qint64 received, qint64 total) {
    for (const Party& party : parties_) {
        if (party.handlers.progress) {
            party.handlers.progress(received, total);
        }
    }
}

void DownloadTransfer::Get(qint64 range_start) {
    QNetworkRequest request(current_url_);
    request.setSslConfiguration(TlsPolicy::ForHost(current_url_.host()));
    // Each hop is checked and requested here: the TLS settings were made for this
    // host alone, and a hop answers with its own status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ranged_ = range_start >= 0;
    body_ = false;
    if (ranged_) {
        request.setRawHeader("Range", QByteArrayLiteral("bytes=") + QByteArray::number(range_start) + '-');
    }
    reply_ = manager_->get(request);
    // Past this the reply stops reading the socket until the part has taken its
    // bytes, so a fast server never fills the memory.
    reply_->setReadBufferSize(HttpLimits::kDownloadBufferBytes);
    // Qt runs a few connections per host and queues the rest, and it may start
    // a connection for a request that then stays queued: the wait starts only
    // once the request is sent, stops while Qt connects anew for it (to send it
    // again), and every sign of life from the server starts it again.
    stall_timer_.stop();
    const auto alive = [this] { StartStallWait(); };
    connect(reply_, &QNetworkReply::socketStartedConnecting, &stall_timer_, [this] { stall_timer_.stop(); });
    connect(reply_, &QNetworkReply::requestSent, &stall_timer_, alive);
    connect(reply_, &QNetworkReply::metaDataChanged, &stall_timer_, alive);
    connect(reply_, &QNetworkReply::readyRead, &stall_timer_, alive);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &DownloadTransfer::OnHeaders);
    connect(reply_, &QNetworkReply::readyRead, this, &DownloadTransfer::OnData);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (body_) {
            Progress(offset_ + received, total_ >= 0 ? total_ : offset_ + total);
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &DownloadTransfer::OnFinished);
}

bool DownloadTransfer::AcceptStatus() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (IsRedirect(status)) {
        FollowRedirect();
        return false;
    }
    if (status != kOk && !(ranged_ && status == kPartial)) {
        Fail(QStringLiteral("HTTP %1 carries no file").arg(status), true);
        return false;
    }
    return true;
}

void DownloadTransfer::FollowRedirect() {
    const QByteArray location = reply_->rawHeader("Location").trimmed();
    // Resolved against the reply, nothing would be the same address once more.
    if (location.isEmpty()) {
        Fail(QStringLiteral("a redirect without a Location"), true);
        return;
    }
    const QUrl target = reply_->url().resolved(QUrl::fromEncoded(location));
    // Only on to https on the same host, so the host's TLS settings still fit.
    if (target.scheme() != QLatin1String("https") || target.host() != url_.host()) {
        Fail(QStringLiteral("redirect to another host or scheme refused: ") + target.host(), true);
        return;
    }
    if (++redirects_ > kMaxRedirects) {
        Fail(QStringLiteral("more than %1 redirects").arg(kMaxRedirects), true);
        return;
    }
    const qint64 range_start = ranged_ ? part_size_ : -1;
    DropReply();
    current_url_ = target;
    Get(range_start);
}

bool DownloadTransfer::HoldPartFromStart() {
    const bool held = part_.held() || part_.HoldNewPart();
    return held && part_.Restart();
}

void DownloadTransfer::OnHeaders() {
    if (body_ || !reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || !AcceptStatus()) {
        return;
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).isValid()
                              ? reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                              : -1;
    if (ranged_) {
        const bool resumed = status == kPartial;
        if (resumed) {
            const ContentRange range = ParseContentRange(reply_->rawHeader("Content-Range"));
            if (!range.valid || range.first != part_size_ ||
                (length >= 0 && range.last - range.first + 1 != length)) {
                // Bytes from another offset would make a wrong file: the whole body once more.
                RestartFromZero(QStringLiteral("the resumed reply does not continue the part: ") +
                                QString::fromLatin1(reply_->rawHeader("Content-Range")));
                return;
            }
            total_ = range.total;
        }
        offset_ = resumed ? part_size_ : 0;
        if (!resumed || total_ < 0) {
            total_ = length >= 0 ? offset_ + length : -1;
        }
        if (total_ >= 0 && !WithinLimit(total_)) {
            return;
        }
        // The part is held since the ranged request was made.
        if (!resumed && !part_.Restart()) {
            Fail(QStringLiteral("cannot write ") + part_.path());
            return;
        }
        received_ = 0;
        body_ = true;
        StartRateWindows();
        return;
    }
    const bool accepts_ranges = reply_->rawHeader("Accept-Ranges").trimmed().toLower() == "bytes";
    total_ = length;
    if (length >= 0 && !WithinLimit(length)) {
        return;
    }
    if (length == 0 && !limits_.allow_empty) {
        Fail(QStringLiteral("an empty body"), true);
        return;
    }
    if (accepts_ranges && length >= 0 && part_size_ == length) {
        DropReply();
        Progress(length, length);
        FinishPart();
        return;
    }
    if (accepts_ranges && length >= 0 && part_size_ > 0 && part_size_ < length) {
        DropReply();
        Get(part_size_);
        return;
    }
    offset_ = 0;
    received_ = 0;
    if (!HoldPartFromStart()) {
        Fail(QStringLiteral("cannot write ") + part_.path());
        return;
    }
    body_ = true;
    StartRateWindows();
}

void DownloadTransfer::RestartFromZero(const QString& reason) {
    if (restarted_) {
        Fail(reason, true);
        return;
    }
    restarted_ = true;
    DropReply();
    part_size_ = -1;
    Get(-1);
}

bool DownloadTransfer::WithinLimit(qint64 bytes) {
    if (limits_.max_bytes >= 0 && bytes > limits_.max_bytes) {
        Fail(QStringLiteral("%1 bytes pass the limit of %2").arg(bytes).arg(limits_.max_bytes), true);
        return false;
    }
    return true;
}

void DownloadTransfer::OnData() {
    if (!body_ || reply_ == nullptr) {
        return;
    }
    // Bytes that come after a window's end belong to the next one.
    if (!CheckRate()) {
        return;
    }
    const QByteArray bytes = reply_->readAll();
    received_ += bytes.size();
    window_bytes_ += bytes.size();
    if (!WithinLimit(offset_ + received_)) {
        return;
    }
    if (!part_.Write(bytes)) {
        Fail(QStringLiteral("cannot write ") + part_.path() + QStringLiteral(": ") + part_.errorString());
    }
}

void DownloadTransfer::OnFinished() {
    if (ended_ || reply_ == nullptr) {
        return;
    }
    if (reply_->error() != QNetworkReply::NoError &&
        !reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        Fail(reply_->errorString());  // the connection broke: the part may be resumed
        return;
    }
    if (!body_) {
        OnHeaders();  // headers that came with the end
        if (ended_ || reply_ == nullptr) {
            return;
        }
    }
    if (!body_) {
        Fail(QStringLiteral("an answer without a status"), true);
        return;
    }
    OnData();
    if (ended_) {
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        Fail(reply_->errorString());
        return;
    }
    if (total_ >= 0 && offset_ + received_ != total_) {
        Fail(QStringLiteral("got %1 bytes of the announced %2").arg(offset_ + received_).arg(total_), true);
        return;
    }
    if (offset_ + received_ == 0 && !limits_.allow_empty) {
        Fail(QStringLiteral("an empty body"), true);
        return;
    }
    FinishPart();
}

void DownloadTransfer::FinishPart() {
    if (!part_.Release()) {
        Fail(QStringLiteral("cannot finish ") + part_.path());
        return;
    }
    // A body of the announced length may still be cut short or another file:
    // where the caller knows the digest, only that digest is the file.
    if (!limits_.vouched_md5.isEmpty() && !FileUtil::FileMd5Equals(part_.path(), limits_.vouched_md5)) {
        // Not held any more: removed by its name, which only this download uses.
        QFile::remove(part_.path());
        Fail(QStringLiteral("the body is not the file of MD5 ") + limits_.vouched_md5, true);
        return;
    }
    if (existing_ == ExistingFile::kReplace) {
        if (!ReplaceFile(part_.path(), path_)) {
            Fail(QStringLiteral("cannot finish ") + path_);
            return;
        }
        Succeed(path_);
        return;
    }
    // The free name is taken now: any chosen earlier may have been taken meanwhile.
    for (int n = 1; n <= kMaxFreeNames; ++n) {
        const QString file = NumberedPath(path_, n);
        if (MoveWithoutReplacing(part_.path(), file)) {
            Succeed(file);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    // Not held any more: removed by its name, which only this download uses.
    QFile::remove(part_.path());
    Fail(QStringLiteral("no free name for ") + path_, true);
}

void DownloadTransfer::DropReply() {
    if (reply_ != nullptr) {
        reply_->disconnect(this);
        reply_->disconnect(&stall_timer_);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    body_ = false;
}

std::vector<DownloadTransfer::Party> DownloadTransfer::End() {
    ended_ = true;
    stall_timer_.stop();
    rate_timer_.stop();
    for (const Party& party : parties_) {
        party.handle->Detach();
    }
    DropReply();
    deleteLater();
    // Out of the client's books before anyone is told, so a request made from a
    // handler starts a transfer of its own.
    emit SnEnded();
    return std::exchange(parties_, {});
}

void DownloadTransfer::Succeed(const QString& file) {
    for (const Party& party : End()) {
        if (party.handlers.success) {
            party.handlers.success(file);
        }
    }
}

void DownloadTransfer::Fail(const QString& error, bool discard_part) {
    // A part beside a file that may be the user's is no file to resume from.
    if (discard_part || existing_ == ExistingFile::kKeep) {
        part_.Discard();
    } else {
        part_.Release();
    }
    for (const Party& party : End()) {
        if (party.handlers.failure) {
            party.handlers.failure(error);
        }
    }
}

}  // namespace quorvel
