// Writes the sample files of the MIDI test fixtures into a folder, as seeds.
#include <QDir>
#include <QFile>

#include <cstdio>

#include "smf_bytes.h"

int main(int argc, char** argv) {
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: midi_fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const auto& [name, bytes] : quorvel::test::SampleFiles()) {
        QFile file(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".mid")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
