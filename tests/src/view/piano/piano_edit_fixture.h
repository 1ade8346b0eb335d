/*
 * Sets up a work for note-editing tests and records the undo commands they cause. SetUp makes the
 * work current and routes pushed commands to the stack; a test then calls MakePattern, which fills
 * track, pattern and host. Until that call these three are null, so Lyrics must come after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QUndoStack>

#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "note_edit_fakes.h"

namespace quorvel::test {

// A 120 bpm 4/4 work with one singing track and a pattern at tick 0 holding
// `count` notes of one beat each, made current; every push lands on `stack`.
class PianoEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadPronunciationTables(); }

    void SetUp() override {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(115200);
        // Static, so the id keeps rising across tests in one run and each test's work gets its
        // own.
        static int next_work_id = 9100;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        // QUndoStack::push takes ownership of the command and runs its redo at once, so an edit is
        // applied only through this connection.
        connection = QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand,
                                      &stack, &QUndoStack::push);
    }
    void TearDown() override {
        host.reset();
        QObject::disconnect(connection);
    }

    // Notes lie end to end: count 3 at length 480 gives starts 0, 480 and 960.
    void MakePattern(int count, int rap_type = SingPattern::kNotRap, int length = 480) {
        track = std::make_shared<SingTrack>();
        pattern = std::make_shared<SingPattern>(0, 21120);
        pattern->set_rap_type(rap_type);
        for (int i = 0; i < count; ++i) {
            auto note = std::make_shared<Note>(i * length, length, 60);
            note->set_lyric(QStringLiteral("啦"));
            note->set_pronouncing(QStringLiteral("la"));
            pattern->AddNote(note);
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
        host = std::make_unique<FakeHost>(track, pattern);
    }

    QStringList Lyrics() const {
        QStringList lyrics;
        for (const auto& note : pattern->notes()) {
            lyrics.append(note->GetLyric());
        }
        return lyrics;
    }

    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    std::unique_ptr<FakeHost> host;
    QUndoStack stack;
    QMetaObject::Connection connection;
};

}  // namespace quorvel::test
