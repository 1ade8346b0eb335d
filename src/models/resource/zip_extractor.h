#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Unpacks a zip archive strictly inside one folder. Entries with absolute paths,
// ".." parts or links are refused (zip-slip), and the unpacked total is bounded so
// a crafted archive cannot fill the disk: an archive past either bound unpacks
// nothing at all. Entry names are read as UTF-8.
class ZipExtractor {
public:
    struct Result {
        bool opened = false;
        int extracted = 0;
        QStringList refused;     // entry names that were not unpacked
        bool size_limit_hit = false;   // nothing unpacked
        // Every entry is in place, none refused and no bound passed.
        bool Complete() const { return opened && refused.isEmpty() && !size_limit_hit && !entry_limit_hit; }
        bool entry_limit_hit = false;  // the archive lists more entries than allowed: nothing unpacked
    };

    static constexpr qint64 kDefaultMaxTotalBytes = 1024LL * 1024 * 1024;
    static constexpr int kNoEntryLimit = -1;

    static Result Extract(const QString& archive_path, const QString& target_dir,
                          qint64 max_total_bytes = kDefaultMaxTotalBytes, int max_entries = kNoEntryLimit);

    // The cleaned relative path an entry may be written to, or empty when the
    // entry name must be refused.
    static QString SafeRelativePath(const QString& entry_name);
};

}  // namespace quorvel
