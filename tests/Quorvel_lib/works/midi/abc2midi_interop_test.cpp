// Files written by another program: abc2midi (Debian's abcmidi) turns a short
// ABC tune into a MIDI file at test time, and the import must read it the way
// its rules say.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "util/pinyin/pinyin.h"
#include "works/midi/midi_project_reader.h"

namespace quorvel {
namespace {

using AbcNoteRow = std::tuple<int, int, int, QString>;  // start, length, key, lyric

QByteArray Abc2Midi(const QByteArray& abc) {
    QTemporaryDir dir;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
    EXPECT_FALSE(program.isEmpty()) << "abc2midi is missing: run scripts/install-deps";
    QFile source(dir.filePath(QStringLiteral("tune.abc")));
    EXPECT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(abc);
    source.close();
    QProcess process;
    process.start(program, {source.fileName(), QStringLiteral("-o"), dir.filePath(QStringLiteral("tune.mid"))});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    QFile midi(dir.filePath(QStringLiteral("tune.mid")));
    EXPECT_TRUE(midi.open(QIODevice::ReadOnly));
    return midi.readAll();
}

TEST(Abc2MidiInteropTest, TuneWithTempoNotesAndChordImports) {
    LoadPronunciationTables();
    const QByteArray bytes = Abc2Midi(
        "X:1\nT:Interop\nM:4/4\nL:1/4\nQ:1/4=90\nK:C\n"
        "C D E F | [CEG]2 G2 |\n");
    const auto project = MidiProjectReader::Parse(bytes, 0, 0, 0, false, nullptr);
    ASSERT_NE(project, nullptr);

    ASSERT_EQ(project->tempos.size(), 1);
    EXPECT_EQ(project->tempos[0]->pos(), 0);
    EXPECT_NEAR(project->tempos[0]->bpm(), 90.0f, 0.001f);
    EXPECT_EQ(project->track_names, QStringList{"Interop"});
    ASSERT_EQ(project->patterns.size(), 1);

    // abc2midi starts each note one tick late and spreads a chord's notes ten
    // ticks apart; all of a chord's notes end together. The chord thus sings its
    // root, then slurs up through its other notes, and the releases at one tick
    // leave nothing behind.
    std::vector<AbcNoteRow> rows;
    for (const auto& note : project->patterns[0]->notes()) {
        rows.emplace_back(note->start(), note->width(), note->key_index(), note->GetLyric());
    }
    EXPECT_EQ(rows, (std::vector<AbcNoteRow>{
                        {1, 479, 60, "啦"},
                        {481, 479, 62, "啦"},
                        {961, 479, 64, "啦"},
                        {1441, 479, 65, "啦"},
                        {1921, 10, 60, "啦"},
                        {1931, 10, 64, "-"},
                        {1941, 939, 67, "-"},
                        {2881, 959, 67, "啦"},
                    }));
}

}  // namespace
}  // namespace quorvel
