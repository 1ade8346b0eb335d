#include "models/network/http/download_transfer.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

#include "models/network/http/download_handle.h"
#include "models/network/http/tls_policy.h"

namespace quorvel {

namespace {

constexpr int kPartial = 206;

bool ReplaceFile(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

DownloadTransfer::DownloadTransfer(QNetworkAccessManager* manager, QUrl url, QString path,
                                   DownloadHandlers handlers, std::shared_ptr<DownloadHandle> handle,
                                   QObject* parent)
    : QObject(parent),
      manager_(manager),
      url_(std::move(url)),
      path_(std::move(path)),
      part_path_(path_ + QStringLiteral(".part")),
      handlers_(std::move(handlers)),
      handle_(std::move(handle)) {
    handle_->Attach(this);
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
    } else if (target.isFile()) {
        existing_size_ = target.size();
    }
    Get(-1);
}

void DownloadTransfer::Abort() {
    if (reply_ != nullptr && !ended_) {
        reply_->abort();
    }
}

void DownloadTransfer::Get(qint64 range_start) {
    QNetworkRequest request(url_);
    request.setSslConfiguration(TlsPolicy::ForHost(url_.host()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    ranged_ = range_start >= 0;
    if (ranged_) {
        request.setRawHeader("Range", QByteArrayLiteral("bytes=") + QByteArray::number(range_start) + '-');
    }
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &DownloadTransfer::OnHeaders);
    connect(reply_, &QNetworkReply::readyRead, this, &DownloadTransfer::OnData);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (part_.isOpen() && handlers_.progress) {
            handlers_.progress(offset_ + received, total_ >= 0 ? total_ : offset_ + total);
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &DownloadTransfer::OnFinished);
}

void DownloadTransfer::OnHeaders() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (part_.isOpen() || status < 200 || status >= 300) {
        return;  // a redirect's or an error's headers; the final answer decides
    }
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).isValid()
                              ? reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                              : -1;
    if (ranged_) {
        const bool resumed = status == kPartial;
        offset_ = resumed ? existing_size_ : 0;
        total_ = length >= 0 ? offset_ + length : -1;
        if (!OpenPart(resumed)) {
            Fail(QStringLiteral("cannot write ") + part_path_);
        }
        return;
    }
    const bool accepts_ranges = reply_->rawHeader("Accept-Ranges").trimmed().toLower() == "bytes";
    total_ = length;
    if (accepts_ranges && length >= 0 && existing_size_ == length) {
        DropReply();
        if (existing_is_part_ && !ReplaceFile(part_path_, path_)) {
            Fail(QStringLiteral("cannot rename ") + part_path_);
            return;
        }
        if (handlers_.progress) {
            handlers_.progress(length, length);
        }
        Succeed();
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

bool DownloadTransfer::OpenPart(bool append) {
    part_.setFileName(part_path_);
    return part_.open(append ? (QIODevice::WriteOnly | QIODevice::Append)
                             : (QIODevice::WriteOnly | QIODevice::Truncate));
}

void DownloadTransfer::OnData() {
    if (!part_.isOpen() || reply_ == nullptr) {
        return;
    }
    const QByteArray bytes = reply_->readAll();
    if (part_.write(bytes) != bytes.size()) {
        Fail(QStringLiteral("cannot write ") + part_path_ + QStringLiteral(": ") + part_.errorString());
    }
}

void DownloadTransfer::OnFinished() {
    if (ended_ || reply_ == nullptr) {
        return;
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || status >= 400) {
        Fail(reply_->errorString());
        return;
    }
    if (!part_.isOpen() && !OpenPart(false)) {  // an empty body without headers of note
        Fail(QStringLiteral("cannot write ") + part_path_);
        return;
    }
    OnData();
    if (ended_) {
        return;
    }
    const bool flushed = part_.flush();
    part_.close();
    if (!flushed || !ReplaceFile(part_path_, path_)) {
        Fail(QStringLiteral("cannot finish ") + path_);
        return;
    }
    Succeed();
}

void DownloadTransfer::DropReply() {
    if (reply_ != nullptr) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
}

void DownloadTransfer::Succeed() {
    ended_ = true;
    handle_->Detach();
    DropReply();
    if (handlers_.success) {
        handlers_.success();
    }
    deleteLater();
}

void DownloadTransfer::Fail(const QString& error) {
    ended_ = true;
    handle_->Detach();
    part_.close();
    DropReply();
    if (handlers_.failure) {
        handlers_.failure(error);
    }
    deleteLater();
}

}  // namespace quorvel
