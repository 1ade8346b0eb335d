#pragma once

#include <QMutex>

#include "models/network/network_records.h"

namespace quorvel {

class DownloadTransfer;

// A running download as its starter may hold it: Cancel() may be called from any
// thread; it hands the cancel to the network thread, which ends the download with
// its one failure call and removes its part file. Once the download has ended it
// does nothing.
class DownloadHandle {
public:
    void Cancel();
    // Whether Cancel() was called, ended download or not.
    bool cancelled() const;

private:
    friend class DownloadTransfer;
    void Attach(DownloadTransfer* transfer);
    void Detach();

    mutable QMutex mutex_;
    DownloadTransfer* transfer_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace quorvel
