#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::bench {

// Another program writing the disk while the song plays: a thread writes 8 MB
// chunks to a file beside the decoded-audio cache and syncs each, for at most
// `seconds` and `bytes` (it starts the file over when it reaches them).
class DiskWriter {
public:
    DiskWriter(const std::string& folder, double seconds, int64_t bytes = int64_t{1} << 30)
        : path_(folder + "/disk-writer.bin"), seconds_(seconds), bytes_(bytes) {
        thread_ = std::thread([this] { Run(); });
    }
    ~DiskWriter() {
        stop_.store(true);
        thread_.join();
        unlink(path_.c_str());
    }
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    int64_t written() const { return written_.load(); }

private:
    void Run() {
        const int fd = open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        if (fd < 0) return;
        std::vector<char> chunk(size_t{8} << 20, '\x5a');
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
        int64_t at = 0;
        while (!stop_.load() && std::chrono::steady_clock::now() < end) {
            if (at + static_cast<int64_t>(chunk.size()) > bytes_) {
                at = 0;
                if (ftruncate(fd, 0) != 0) break;
            }
            const ssize_t put = pwrite(fd, chunk.data(), chunk.size(), at);
            if (put <= 0) break;
            fsync(fd);
            at += put;
            written_.fetch_add(put);
            chunk[static_cast<size_t>(at % 4096)] ^= 1;  // no two chunks alike
        }
        close(fd);
    }

    const std::string path_;
    const double seconds_;
    const int64_t bytes_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> written_{0};
    std::thread thread_;
};

}  // namespace quorvel::bench
