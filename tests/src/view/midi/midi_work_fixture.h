/*
 * Gives each MIDI test a fresh work, made current in the UserWorkCenter singleton, and a temporary
 * folder for its files. Tests add tracks and patterns to that work, run an export or import that
 * takes no work as an argument, and read the results through ReadBytes and ReadMidi.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>

#include "models/works/user_work_center.h"
#include "util/midi/smf_sequence.h"
#include "util/pinyin/pinyin.h"
#include "util/singleton.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel::test {

// Filled by position, so {0, 480, 60} is a full note with the default lyric and pronunciation.
struct NoteFields {
    int start;
    int width;
    int key;
    const char* lyric = "啦";
    const char* pronunciation = "la";
};

// A current work for the MIDI import and export, built in a temporary folder.
class MidiWorkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadPronunciationTables(); }

    MidiWorkTest() : work(std::make_shared<Work>()) {
        work->AddTempo(0, 120.0f);
        // Static, so it counts down across tests in the process: -5000, then -5001, and no test
        // reuses another's id.
        static int next_work_id = -5000;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id--, work);
    }

    std::shared_ptr<SingTrack> AddSingTrack() {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#00ff00"), QString());
        work->AddTrack(track);
        return track;
    }

    // The pattern is 7680 ticks long, and `play_pos` and `play_dur` choose the window of it that
    // is heard, by default all of it. The returned pattern is the one in the track, so a test can
    // still mute it.
    static std::shared_ptr<SingPattern> AddPattern(const std::shared_ptr<SingTrack>& track, const char* name,
                                                   int real_pos, std::initializer_list<NoteFields> notes,
                                                   int play_pos = 0, int play_dur = 7680) {
        auto pattern = std::make_shared<SingPattern>(QString::fromUtf8(name), real_pos, 7680, play_pos, play_dur);
        for (const NoteFields& fields : notes) {
            auto note = std::make_shared<Note>(fields.start, fields.width, fields.key);
            note->set_lyric(QString::fromUtf8(fields.lyric));
            note->set_pronouncing(QString::fromUtf8(fields.pronunciation));
            pattern->AddNote(note);
        }
        track->AddPattern(pattern);
        return pattern;
    }

    // Only builds the path; neither the file nor a subfolder in `name` is created.
    QString PathOf(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // A failed read marks the test as failed but does not stop it, so callers assert the track
    // count before they index.
    static SmfSequence ReadMidi(const QString& path) {
        SmfSequence file;
        EXPECT_TRUE(file.Read(ReadBytes(path)));
        return file;
    }

    QTemporaryDir dir;
    std::shared_ptr<Work> work;
};

}  // namespace quorvel::test
