#pragma once

#include <QStringList>
#include <QUndoStack>

#include <map>
#include <memory>

#include "../../audio_facade/facade_fixture.h"
#include "audio/engine_entry.h"
#include "audio/engine_hooks.h"
#include "models/service/undo_module_service.h"
#include "view/undo/command/piano_state_interface.h"
#include "view/undo/command/track_state_interface.h"
#include "view/undo/undo_presenter.h"
#include "works/bean/note.h"

namespace quorvel::test {

// The piano-roll controller as the note commands see it: it shows one pattern and
// keeps one "item" per note, and writes down every call.
class FakePianoState : public PianoStateInterface {
public:
    std::shared_ptr<SingTrack> CurrentTrack() const override { return track; }
    std::shared_ptr<SingPattern> CurrentPattern() const override { return pattern; }
    void SwitchPattern(const std::shared_ptr<SingTrack>& to_track,
                       const std::shared_ptr<SingPattern>& to_pattern) override {
        if (to_track != track || to_pattern != pattern) {
            items.clear();
            calls << QStringLiteral("SwitchPattern(new)");
        }
        track = to_track;
        pattern = to_pattern;
    }
    void AddNoteItem(const std::shared_ptr<Note>& note, bool select) override {
        items.emplace(note.get(), select);
        calls << QStringLiteral("AddNoteItem(%1)").arg(select);
    }
    void RemoveNoteItem(const std::shared_ptr<Note>& note) override {
        items.erase(note.get());
        calls << QStringLiteral("RemoveNoteItem");
    }
    void UpdateNoteItem(const std::shared_ptr<Note>& note) override {
        if (items.count(note.get()) != 0) {
            calls << QStringLiteral("UpdateNoteItem");
        }
    }
    void RepaintScene() override { ++scene_repaints; }
    void RepaintViewport() override { ++viewport_repaints; }

    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    std::map<const Note*, bool> items;  // note -> selected when its item was made
    QStringList calls;
    int scene_repaints = 0;
    int viewport_repaints = 0;
};

// The track view's controller with its scene reduced to a record of calls.
class FakeTrackState : public TrackStateInterface {
public:
    void SyncTrackToScene(const std::shared_ptr<Track>&, bool is_delete) override {
        calls << QStringLiteral("SyncTrackToScene(%1)").arg(is_delete);
    }
    void SyncPatternToScene(const std::shared_ptr<Track>&, const std::shared_ptr<Pattern>& pattern, bool is_delete,
                            bool need_select) override {
        if (is_delete) {
            items.erase(pattern.get());
        } else {
            items[pattern.get()] = need_select;
        }
    }
    void RefreshPatternItem(const std::shared_ptr<Pattern>&) override { calls << QStringLiteral("RefreshPatternItem"); }
    void RemovePatternItem(const std::shared_ptr<Pattern>& pattern) override { items.erase(pattern.get()); }
    void RepaintScene() override { ++scene_repaints; }
    // The clipboard's side of the controller is not used by the commands.
    QList<int>& selected_track_indexes() override { return selected; }
    std::shared_ptr<Track> CreateNewSingTrack(bool, QString, QUndoCommand*, int) override { return nullptr; }
    std::shared_ptr<Track> CreateNewAudioTrack(QUndoCommand*, int) override { return nullptr; }
    void CommitPatternEdits(bool, QUndoCommand* parent) override { delete parent; }
    void ExpandWorksDurationWhenNeed(int) override {}
    QList<PatternEditInterface*> SelectedPatternEdits() const override { return {}; }
    void ClearPatternSelection() override {}

    QList<int> selected;
    std::map<const Pattern*, bool> items;  // pattern -> selected
    QStringList calls;
    int scene_repaints = 0;
};

class NullUndoView : public UndoContract::ViewInterface {
public:
    void InitView() override {}
    void InitData() override {}
};

// A presenter with its stack wired to the hub, over the facade on JACK.
class UndoTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        presenter = std::make_unique<UndoPresenter>(&view);
        presenter->InitSn();
    }
    void TearDown() override {
        presenter.reset();
        FacadeTest::TearDown();
    }

    static void Push(QUndoCommand* command) { emit Singleton<UndoModuleService>::Instance()->PushCommand(command); }
    static void Undo() { emit Singleton<UndoModuleService>::Instance()->Undo(); }
    static void Redo() { emit Singleton<UndoModuleService>::Instance()->Redo(); }
    QUndoStack* stack() const { return presenter->stack(); }

    // Whether the engine holds the pattern on its track's node, asked by setting
    // its range to the one it has.
    bool EngineHolds(const SingPattern& pattern) const {
        return audio::setAISingerPatternRange(
            pattern.id.audio_track_id, pattern.id.audio_pattern_id, work->TickToTime(pattern.real_pos()),
            work->TickToTime(pattern.real_pos() + pattern.real_dur()), work->TickToTime(pattern.PlayStartTick()),
            work->TickToTime(pattern.PlayEndTick()));
    }

    NullUndoView view;
    std::unique_ptr<UndoPresenter> presenter;
};

}  // namespace quorvel::test
