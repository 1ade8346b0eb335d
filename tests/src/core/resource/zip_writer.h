/*
 * Builds test archives with QuaZip; the archive is complete only once the writer is destroyed, so
 * end its scope before reading.
 */
#pragma once

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace quorvel::test {

// Writes zip archives entry by entry, including hostile ones, for the tests.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path) : zip_(path) { zip_.open(QuaZip::mdCreate); }
    ~ZipWriter() { zip_.close(); }

    void Add(const QString& name, const QByteArray& content, bool as_link = false) {
        QuaZipNewInfo info(name);
        // The Unix file mode sits in the upper 16 bits. For a link the entry's content is the
        // link's target.
        info.externalAttr = static_cast<quint32>((as_link ? (S_IFLNK | 0777) : (S_IFREG | 0644))) << 16;
        QuaZipFile file(&zip_);
        file.open(QIODevice::WriteOnly, info);
        file.write(content);
        file.close();
    }

private:
    QuaZip zip_;
};

}  // namespace quorvel::test
