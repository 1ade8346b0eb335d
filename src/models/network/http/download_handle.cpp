#include "models/network/http/download_handle.h"

#include <QMetaObject>

#include "models/network/http/download_transfer.h"

namespace quorvel {

void DownloadHandle::Cancel() {
    // Posting is safe from any thread; the transfer detaches under this lock
    // before it is deleted, and an event posted to a deleted object is dropped.
    QMutexLocker guard(&mutex_);
    cancelled_ = true;
    if (transfer_ != nullptr) {
        QMetaObject::invokeMethod(
            transfer_,
            [transfer = transfer_, self = weak_from_this()] {
                if (const std::shared_ptr<DownloadHandle> handle = self.lock()) {
                    transfer->Cancel(handle);
                }
            },
            Qt::QueuedConnection);
    }
}

bool DownloadHandle::cancelled() const {
    QMutexLocker guard(&mutex_);
    return cancelled_;
}

void DownloadHandle::Attach(DownloadTransfer* transfer) {
    QMutexLocker guard(&mutex_);
    transfer_ = transfer;
}

void DownloadHandle::Detach() {
    QMutexLocker guard(&mutex_);
    transfer_ = nullptr;
}

}  // namespace quorvel
