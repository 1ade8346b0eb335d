#include "models/network/http/download_transfer.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "models/network/http/download_handle.h"
#include "models/network/http/tls_policy.h"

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
      part_path_(path_ + QStringLiteral(".part")),
      handlers_(std::move(handlers)),
      limits_(limits),
      existing_(existing),
      current_url_(url_),
      handle_(std::move(handle)) {
    handle_->Attach(this);
    stall_timer_.setSingleShot(true);
    connect(&stall_timer_, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral("no data for %1 ms").arg(stall_timer_.interval()), true);
    });
    connect(&rate_timer_, &QTimer::timeout, this, &DownloadTransfer::CheckRate);
}

DownloadTransfer::~DownloadTransfer() {
    handle_->Detach();
    DropReply();
}

void DownloadTransfer::Start() {
    const QFileInfo part(part_path_);
    const QFileInfo target(path_);
    if (part.isFile()) {
        existing_size_ = part.size();
        existing_is_part_ = true;
    } else if (target.isFile() && existing_ == ExistingFile::kReplace) {
        existing_size_ = target.size();
    }
    const int window_ms = HttpLimits::EffectiveRateWindow(limits_.rate_window_ms);
    if (limits_.min_bytes_per_s > 0 && window_ms > 0) {
        // Each window on its own: a fast start must not carry a trickle after it.
        rate_timer_.start(window_ms);
    }
    Get(-1);
}

void DownloadTransfer::Cancel() {
    if (!ended_) {
        Fail(QStringLiteral("cancelled"), true);
    }
}

void DownloadTransfer::CheckRate() {
    const qint64 least = limits_.min_bytes_per_s * rate_timer_.interval() / 1000;
    if (arrived_ - arrived_at_check_ < least) {
        Fail(QStringLiteral("less than %1 bytes in %2 ms").arg(least).arg(rate_timer_.interval()), true);
        return;
    }
    arrived_at_check_ = arrived_;
}

void DownloadTransfer::Get(qint64 range_start) {
    QNetworkRequest request(current_url_);
    request.setSslConfiguration(TlsPolicy::ForHost(current_url_.host()));
    // Each hop is checked and requested here: the TLS settings were made for this
    // host alone, and a hop answers with its own status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ranged_ = range_start >= 0;
    if (ranged_) {
        request.setRawHeader("Range", QByteArrayLiteral("bytes=") + QByteArray::number(range_start) + '-');
    }
    reply_ = manager_->get(request);
    // Past this the reply stops reading the socket until the part has taken its
    // bytes, so a fast server never fills the memory.
    reply_->setReadBufferSize(HttpLimits::kDownloadBufferBytes);
    const int stall_ms = HttpLimits::Effective(limits_.stall_ms);
    if (stall_ms > 0) {
        // Every sign of life from the server starts the wait again.
        stall_timer_.setInterval(stall_ms);
        stall_timer_.start();
        const auto alive = [this] { stall_timer_.start(); };
        connect(reply_, &QNetworkReply::metaDataChanged, &stall_timer_, alive);
        connect(reply_, &QNetworkReply::readyRead, &stall_timer_, alive);
    }
    connect(reply_, &QNetworkReply::metaDataChanged, this, &DownloadTransfer::OnHeaders);
    connect(reply_, &QNetworkReply::readyRead, this, &DownloadTransfer::OnData);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (part_.isOpen() && handlers_.progress) {
            handlers_.progress(offset_ + received, total_ >= 0 ? total_ : offset_ + total);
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
    const QUrl target = reply_->url().resolved(QUrl::fromEncoded(reply_->rawHeader("Location").trimmed()));
    // Only on to https on the same host, so the host's TLS settings still fit.
    if (target.scheme() != QLatin1String("https") || target.host() != url_.host()) {
        Fail(QStringLiteral("redirect to another host or scheme refused: ") + target.host(), true);
        return;
    }
    if (++redirects_ > kMaxRedirects) {
        Fail(QStringLiteral("more than %1 redirects").arg(kMaxRedirects), true);
        return;
    }
    const qint64 range_start = ranged_ ? existing_size_ : -1;
    DropReply();
    current_url_ = target;
    Get(range_start);
}

void DownloadTransfer::OnHeaders() {
    if (part_.isOpen() || !reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
        !AcceptStatus()) {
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
            if (!range.valid || range.first != existing_size_ ||
                (length >= 0 && range.last - range.first + 1 != length)) {
                // Bytes from another offset would make a wrong file: the whole body once more.
                RestartFromZero(QStringLiteral("the resumed reply does not continue the part: ") +
                                QString::fromLatin1(reply_->rawHeader("Content-Range")));
                return;
            }
            total_ = range.total;
        }
        offset_ = resumed ? existing_size_ : 0;
        if (!resumed || total_ < 0) {
            total_ = length >= 0 ? offset_ + length : -1;
        }
        if (total_ >= 0 && !WithinLimit(total_)) {
            return;
        }
        if (!OpenPart(resumed)) {
            Fail(QStringLiteral("cannot write ") + part_path_);
        }
        return;
    }
    const bool accepts_ranges = reply_->rawHeader("Accept-Ranges").trimmed().toLower() == "bytes";
    total_ = length;
    if (length >= 0 && !WithinLimit(length)) {
        return;
    }
    if (accepts_ranges && length >= 0 && existing_size_ == length) {
        DropReply();
        if (handlers_.progress) {
            handlers_.progress(length, length);
        }
        if (existing_is_part_) {
            FinishPart();
        } else {
            Succeed(path_);
        }
        return;
    }
    if (accepts_ranges && length >= 0 && existing_size_ > 0 && existing_size_ < length) {
        DropReply();
        if (!existing_is_part_) {
            QFile::remove(part_path_);
            if (!QFile::copy(path_, part_path_)) {
                Fail(QStringLiteral("cannot copy ") + path_);
                return;
            }
        }
        Get(existing_size_);
        return;
    }
    offset_ = 0;
    if (!OpenPart(false)) {
        Fail(QStringLiteral("cannot write ") + part_path_);
    }
}

void DownloadTransfer::RestartFromZero(const QString& reason) {
    if (restarted_) {
        Fail(reason, true);
        return;
    }
    restarted_ = true;
    DropReply();
    QFile::remove(part_path_);
    existing_size_ = -1;
    existing_is_part_ = false;
    Get(-1);
}

bool DownloadTransfer::WithinLimit(qint64 bytes) {
    if (limits_.max_bytes >= 0 && bytes > limits_.max_bytes) {
        Fail(QStringLiteral("%1 bytes pass the limit of %2").arg(bytes).arg(limits_.max_bytes), true);
        return false;
    }
    return true;
}

bool DownloadTransfer::OpenPart(bool append) {
    received_ = 0;
    part_.setFileName(part_path_);
    return part_.open(append ? (QIODevice::WriteOnly | QIODevice::Append)
                             : (QIODevice::WriteOnly | QIODevice::Truncate));
}

void DownloadTransfer::OnData() {
    if (!part_.isOpen() || reply_ == nullptr) {
        return;
    }
    const QByteArray bytes = reply_->readAll();
    received_ += bytes.size();
    arrived_ += bytes.size();
    if (!WithinLimit(offset_ + received_)) {
        return;
    }
    if (part_.write(bytes) != bytes.size()) {
        Fail(QStringLiteral("cannot write ") + part_path_ + QStringLiteral(": ") + part_.errorString());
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
    if (!part_.isOpen()) {
        OnHeaders();  // headers that came with the end
        if (ended_ || reply_ == nullptr) {
            return;
        }
    }
    if (!part_.isOpen()) {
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
    const bool flushed = part_.flush();
    part_.close();
    if (total_ >= 0 && offset_ + received_ != total_) {
        Fail(QStringLiteral("got %1 bytes of the announced %2").arg(offset_ + received_).arg(total_), true);
        return;
    }
    if (!flushed) {
        Fail(QStringLiteral("cannot finish ") + part_path_);
        return;
    }
    FinishPart();
}

void DownloadTransfer::FinishPart() {
    if (existing_ == ExistingFile::kReplace) {
        if (!ReplaceFile(part_path_, path_)) {
            Fail(QStringLiteral("cannot finish ") + path_);
            return;
        }
        Succeed(path_);
        return;
    }
    // The free name is taken now: any chosen earlier may have been taken meanwhile.
    for (int n = 1; n <= kMaxFreeNames; ++n) {
        const QString file = NumberedPath(path_, n);
        if (MoveWithoutReplacing(part_path_, file)) {
            Succeed(file);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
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
}

void DownloadTransfer::Succeed(const QString& file) {
    ended_ = true;
    stall_timer_.stop();
    rate_timer_.stop();
    handle_->Detach();
    DropReply();
    if (handlers_.success) {
        handlers_.success(file);
    }
    deleteLater();
}

void DownloadTransfer::Fail(const QString& error, bool discard_part) {
    ended_ = true;
    stall_timer_.stop();
    rate_timer_.stop();
    handle_->Detach();
    part_.close();
    DropReply();
    // A part beside a file that may be the user's is no file to resume from.
    if (discard_part || existing_ == ExistingFile::kKeep) {
        QFile::remove(part_path_);
    }
    if (handlers_.failure) {
        handlers_.failure(error);
    }
    deleteLater();
}

}  // namespace quorvel
