// Measures the built-in lyric conversion against a reference reading of the same
// text (scripts/measure-pinyin makes both files from sampled poems):
//
//   quorvel_pinyin_agreement <corpus.txt> <reference.txt>
//
// Each corpus line is converted as one lyric; the reference line holds one
// tab-separated toneless syllable per code point. Prints the share of characters
// read alike and the ten most frequent disagreements.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>

#include "agreement_tally.h"
#include "util/pinyin/pinyin.h"

namespace {

QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        std::exit(1);
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <corpus.txt> <reference.txt>\n", qPrintable(args.value(0)));
        return 2;
    }
    const QStringList corpus = Lines(args[1]);
    const QStringList reference = Lines(args[2]);
    if (corpus.size() != reference.size()) {
        std::fprintf(stderr, "%lld corpus lines but %lld reference lines\n", static_cast<long long>(corpus.size()),
                     static_cast<long long>(reference.size()));
        return 1;
    }
    quorvel::LoadPronunciationTables();
    quorvel::dictgen::AgreementTally tally;
    int skipped = 0;
    for (qsizetype i = 0; i < corpus.size(); ++i) {
        if (!tally.AddLine(corpus[i], quorvel::TextToPinyinList(corpus[i]), reference[i].split(QLatin1Char('\t')))) {
            ++skipped;
        }
    }
    std::printf("agreement: %.2f%% of %d characters (%d differ); %d lines skipped\n", tally.AgreementPercent(),
                tally.compared(), tally.compared() - tally.agreed(), skipped);
    std::printf("most frequent disagreements (character: ours -> reference, times):\n");
    for (const auto& d : tally.Top(10)) {
        std::printf("  %s: %s -> %s, %d\n", qPrintable(d.character), d.ours.empty() ? "(none)" : d.ours.c_str(),
                    d.reference.c_str(), d.count);
    }
    return 0;
}
