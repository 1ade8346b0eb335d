#pragma once

#include <QMutex>

#include "models/network/network_records.h"

namespace quorvel {

class DownloadTransfer;

// A running download as its starter may hold it: Cancel() may be called from any
// thread; it hands the abort to the network thread, which ends the download with
// its one failure call. Once the download has ended it does nothing.
class DownloadHandle {
public:
    void Cancel();

private:
    friend class DownloadTransfer;
    void Attach(DownloadTransfer* transfer);
    void Detach();

    QMutex mutex_;
    DownloadTransfer* transfer_ = nullptr;
};

}  // namespace quorvel
