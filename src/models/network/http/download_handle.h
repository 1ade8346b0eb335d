#pragma once

#include <QMutex>

#include <memory>

#include "models/network/network_records.h"

namespace quorvel {

class DownloadTransfer;

// A running download as its starter may hold it: Cancel() may be called from any
// thread; it hands the cancel to the network thread, where this starter's wait
// ends with its one failure call (and the download with it, removing its part
// file, when nobody else waits for the same file). Once the wait has ended it
// does nothing. Made by make_shared only.
class DownloadHandle : public std::enable_shared_from_this<DownloadHandle> {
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
