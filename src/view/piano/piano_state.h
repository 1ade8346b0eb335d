#pragma once

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <memory>
#include <vector>

#include "view/clipboard/note_clip_target.h"
#include "view/graphics/scale_scrollbar_context.h"
#include "view/piano/note_edit_host.h"

class QGraphicsScene;
class QPointF;
class QRectF;
class QTimer;
class QUndoCommand;
class QWidget;

namespace quorvel {

class MidiInputOp;
class Note;
class NoteGuideOp;
class NoteMoveOp;
class PianoScene;
class PianoWidget;
class SceneBarIndex;
class SingNoteItem;
class SingPattern;
class SingTrack;
class Track;

// The piano roll's controller: binds the roll to one singing pattern, owns the
// map from its notes to their items, keeps the mode flags the view, the scene
// and the panels share, and turns every item edit into one undo command.
class PianoState : public QObject, public NoteEditHost, public NoteClipTarget, public ScaleScrollbarContext {
    Q_OBJECT
public:
    explicit PianoState(QObject* parent = nullptr);
    ~PianoState() override;

    // Set while the view and the scene are being built.
    void SetView(PianoWidget* view) { view_ = view; }
    PianoWidget* view() const { return view_; }
    void SetScene(PianoScene* scene);
    PianoScene* scene() const { return scene_; }
    void SetXAxis(ScaledXAxis* axis) { x_axis_ = axis; }
    void SetYAxis(PianoScaleYAxis* axis) { y_axis_ = axis; }

    // PianoStateInterface
    std::shared_ptr<SingTrack> CurrentTrack() const override { return track_; }
    std::shared_ptr<SingPattern> CurrentPattern() const override { return pattern_; }
    void SwitchPattern(const std::shared_ptr<SingTrack>& track, const std::shared_ptr<SingPattern>& pattern) override;
    void AddNoteItem(const std::shared_ptr<Note>& note, bool select) override;
    void RemoveNoteItem(const std::shared_ptr<Note>& note) override;
    void UpdateNoteItem(const std::shared_ptr<Note>& note) override;
    void RepaintScene() override;
    void RepaintViewport() override;

    // NoteEditHost
    ScaledXAxis* x_axis() const override { return x_axis_; }
    PianoScaleYAxis* y_axis() const override { return y_axis_; }
    QGraphicsScene* note_scene() const override;
    QList<NoteEditTarget*> SortedNoteItems() const override;
    QList<NoteEditTarget*> SelectedNoteItems() const override;
    void CommitNoteEdits(bool move_params, bool set_text, QUndoCommand* parent, bool push) override;
    void CommitEditedNotes(bool move_params, bool set_text, QUndoCommand* parent, bool push) {
        CommitNoteEdits(move_params, set_text, parent, push);
    }

    // NoteClipTarget
    PianoStateInterface* piano_state() const override { return const_cast<PianoState*>(this); }
    QList<NoteEditInterface*> SelectedNoteEdits() const override;
    void ClearNoteSelection() override;
    void CommitNoteEdits(QUndoCommand* parent) override;

    // ScaleScrollbarContext
    QvGraphicsWidget* ScrollView() const override;
    ScaledXAxis* TimeAxis() const override { return x_axis_; }
    PianoScaleYAxis* KeyAxis() const override { return y_axis_; }
    void AlignPitchToY(double pitch, double y) override;

    // The item of a note, or null; never adds an entry.
    SingNoteItem* ItemOf(const Note* note) const { return items_.value(note, nullptr); }
    const QHash<const Note*, SingNoteItem*>& items() const { return items_; }
    // The bars the scene fills for the notes, by place; an item marks it stale.
    SceneBarIndex* scene_bars() const { return scene_bars_.get(); }

    // Every change of all the items' geometry (a zoom) is a new placement; an
    // item placed in an older one waits to be moved (SingNoteItem::IsPlaced).
    int placement() const { return placement_; }
    // Moves every waiting item: before anything may ask about notes away from
    // the view.
    void PlaceWaitingItems();
    // Moves the waiting items that stand, or belong, within the scene's x
    // range [left, right) shown.
    void PlaceItemsNear(double left, double right);
    // The same for what the view shows now.
    void PlaceItemsInView();
    // Moves the waiting items a pointer event at the scene point asks about,
    // bars the scene fills included.
    void PlaceItemsAround(const QPointF& scene_pos);
    // Told by the shown pattern's items whether they paint themselves, so a
    // zoom finds the few that do without visiting the thousands that do not.
    void NotePaintsItself(SingNoteItem* item, bool itself);

    void RefreshPattern(const std::shared_ptr<SingPattern>& pattern);
    // Carries the curves under [from_start, from_end) to [to_start, to_end),
    // shifting the pitch curve by key_delta.
    void CommitMoveParams(int from_start, int from_end, int to_start, int to_end, int key_delta,
                          QUndoCommand* parent);
    void NudgeSelectedNotes(int tick_delta, int key_delta, bool snap);
    void MoveSelectedNotes(int tick_delta, int key_delta, bool snap) { NudgeSelectedNotes(tick_delta, key_delta, snap); }
    // Ends lyric entry, drops the active note and, when asked, the selection.
    void ClearState(bool clear_selection);
    void SaveVisibleArea();
    void RestoreVisibleArea();
    // The scene y at the top of the visible roll (below the ruler); minus
    // infinity without a view.
    double VisibleRollTop() const;
    // After a scroll during lyric entry, each note's labels go above or below it.
    void PlaceEntryLabels();

    int ToPatternTick(int tick) const;
    int ToAbsoluteTick(int tick) const;
    bool HasPattern() const { return track_ != nullptr && pattern_ != nullptr; }
    bool IsRhythmRap() const;

    void OpenParamsArea(bool open);
    void AddParamsPanel();
    void RemoveParamsPanel(QWidget* panel);
    int panel_count() const { return panel_count_; }
    bool is_params_area_open() const { return params_area_open_; }

    void SetPitchMode(bool on);
    bool is_pitch_mode() const { return pitch_mode_; }
    void SetPhonemeMode(bool on);
    bool is_phoneme_mode() const { return phoneme_mode_; }
    void SetVibratoOverlay(bool on);
    bool is_vibrato_overlay() const { return vibrato_overlay_; }

    void SetHoverY(double y) { hover_y_ = y; }
    double HoverY() const { return hover_y_; }

    const std::shared_ptr<Note>& active_note() const { return active_note_; }
    void set_active_note(const std::shared_ptr<Note>& note) { active_note_ = note; }

    NoteMoveOp* note_mover() const { return note_mover_.get(); }

    // The beginner guide's demo and its missing note.
    void StartNoteGuide();
    void InsertGuideNote();
    std::shared_ptr<Note> GuideNote() const;
    void ShowGuideLyricEdit();

    // The shortcuts of the view, the clipboard's note probe and the reactions to
    // selection changes; SetScene runs it once.
    void InitPianoOperate();
    void ShowNoteMenu(SingNoteItem* item);
    // A note drag runs from a left press on a note until its release.
    bool IsDraggingNotes() const;
    // Escape during a drag: every note goes back to where the press found it,
    // nothing is committed and the release is no click.
    void CancelNoteDrag();

    // Inserts a breath before the note, or removes the one it has.
    void ToggleBreath(SingNoteItem* item);
    // Right and Left: step a single selection, shift a group by one grid cell.
    void SelectOrShiftNext();
    void SelectOrShiftPrevious();
    void EditFirstSelectedLyric();
    void OpenLyricDialog(const QString& title, int index);
    void ApplyDialogLyrics(int index, const QString& text);

    // The clipboard's operations on notes.
    void HandleNoteOperation(int focus, int operate);
    void CopySelectedNotes();
    void DeleteSelectedNotes();
    void PasteClipboardNotes(bool clone);
    void SplitNoteAtPlayhead();
    void SelectAllNotes();

    // MIDI-record wiring and the key input; the constructor runs it.
    void InitMidiRecord();
    MidiInputOp* midi_input() const { return midi_input_; }
    NoteGuideOp* note_guide() const { return note_guide_; }
    // Offers the shown track as the MIDI-record target.
    bool RecordTargetHook();

signals:
    void SnOpenParamsArea(bool open);
    void SnAddNewParamsWidget();
    void SnRemoveParamsWidget(QWidget* widget);
    void SnParamsWidgetChanged();
    void SnPianoToolChanged();
    void TrackSoloChanged(std::shared_ptr<quorvel::Track> track);
    void SnClearState();
    void SnSwitchPattern();
    // The shown track or pattern became another one.
    void SnShownPatternChanged();

public slots:
    void RefreshNoteItems();
    void OnEditModeChanged();
    void QuanTizeSelectedNotes();

private:
    // Rebuilds the scene's note items for the pattern now shown.
    void ShowItemsOfPattern();
    // After a zoom: the items in view move at once, the others wait.
    void FollowZoom();
    // Whether the bars the scene fills stay slim at this zoom (none would
    // paint itself), so their items may wait even in view: the bars show where
    // their notes lie whatever place their items hold.
    bool BarsCanWait();
    // Moves the waiting items that paint themselves, without visiting the
    // thousands of bars the scene fills.
    void PlaceItemsPaintingThemselves();
    // Adds the waiting items that stand, or belong, within the area.
    void WaitingItemsIn(const QRectF& area, std::vector<SingNoteItem*>& found) const;
    // Every item, in the order of the pattern's notes where they all have one
    // (the order they were made in, and lie in memory), else in the map's.
    std::vector<SingNoteItem*> ItemsInNoteOrder() const;
    QList<NoteEditTarget*> Sorted(bool selected_only) const;
    // Whether any item of the scene is selected.
    bool HasSelectedItem() const;
    void StepSelection(int step);
    // Snaps the playhead to the grid, as quantize does first.
    void SnapPlayhead();

    PianoWidget* view_ = nullptr;
    PianoScene* scene_ = nullptr;
    ScaledXAxis* x_axis_ = nullptr;
    PianoScaleYAxis* y_axis_ = nullptr;
    std::shared_ptr<SingTrack> track_;
    std::shared_ptr<SingPattern> pattern_;
    int panel_count_ = 0;
    bool params_area_open_ = false;
    bool vibrato_overlay_ = false;
    bool pitch_mode_ = false;
    bool phoneme_mode_ = false;
    std::unique_ptr<NoteMoveOp> note_mover_;
    MidiInputOp* midi_input_ = nullptr;
    NoteGuideOp* note_guide_ = nullptr;
    QHash<const Note*, SingNoteItem*> items_;
    std::unique_ptr<SceneBarIndex> scene_bars_;
    // The items of the map that paint themselves (not SingNoteItem::painted_by_scene).
    QSet<SingNoteItem*> painting_themselves_;
    std::shared_ptr<Note> active_note_;
    double hover_y_ = -1.0;
    int placement_ = 0;
    bool items_waiting_ = false;
    // The range the waiting items were last placed near, in this placement.
    int near_placement_ = -1;
    double near_left_ = 0.0;
    double near_right_ = 0.0;
    // Moves the waiting items once the zooms pause.
    QTimer* place_timer_ = nullptr;
};

}  // namespace quorvel
