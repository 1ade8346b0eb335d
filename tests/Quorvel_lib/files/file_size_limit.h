#pragma once

#include <sys/resource.h>

#include <csignal>

namespace quorvel::test {

// While alive, no file of this process grows past `bytes`: writes beyond fail
// as they would on a full disk (EFBIG instead of the signal). Tests run as
// root, so a full disk is the only write failure they can bring about.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previous_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit small = before_;
        small.rlim_cur = bytes;
        applied_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool applied() const { return applied_; }

private:
    rlimit before_{};
    void (*previous_handler_)(int);
    bool applied_ = false;
};

}  // namespace quorvel::test
