#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "view/clipboard/qv_clip_board.h"
#include "view/undo/command/track_state_interface.h"

class QUndoCommand;

namespace quorvel {

class AudioPattern;
class AudioTrack;
class BasePatternItem;
class Pattern;
class ScaledXAxis;
class SingPattern;
class SingTrack;
class Track;
class TrackScaleYAxis;
class TrackScene;
class TrackWidget;
class Work;
struct AudioImportState;
struct MidiImportState;

// Pattern items by creation order of their patterns, so "the first selected
// pattern" is the same in every run.
struct PatternByIdentity {
    bool operator()(const std::shared_ptr<Pattern>& a, const std::shared_ptr<Pattern>& b) const;
};
using PatternItemMap = std::map<std::shared_ptr<Pattern>, BasePatternItem*, PatternByIdentity>;

// The track view's controller and signal hub: it keeps the scene's pattern items
// in step with the current work, holds the selected track rows and creates tracks
// and patterns through undo commands. The header column, the items and the lanes
// talk through its signals; the commands call back into it.
class TrackState : public TrackStateInterface {
    Q_OBJECT
public:
    // The rap singer a new rap track gets when none is named.
    static constexpr char kDefaultRapSingerId[] = "fdf0e0c3-2b45-4dd3-b3c7-70fdfa55457f";
    // The singer of the beginner guide's demo track.
    static constexpr char kGuideSingerId[] = "7d0c0cfc-00b3-4dca-b7b0-d20b634b531a";
    static constexpr int kMaxTrackCount = QvClipBoard::kMaxTrackCount;

    explicit TrackState(QObject* parent = nullptr);
    ~TrackState() override;

    // Wired by the view and the scene when they are built.
    TrackWidget* view() const { return view_; }
    void set_view(TrackWidget* view) { view_ = view; }
    TrackScene* scene() const { return scene_; }
    TrackScaleYAxis* y_axis() const { return y_axis_; }
    void set_y_axis(TrackScaleYAxis* axis) { y_axis_ = axis; }
    ScaledXAxis* x_axis() const { return x_axis_; }
    void set_x_axis(ScaledXAxis* axis) { x_axis_ = axis; }
    void BindScene(TrackScene* scene);
    // The scene is going: its items with it.
    void UnbindScene();

    QList<int>& selected_track_indexes() override { return selected_track_indexes_; }
    const QList<int>& selected_track_indexes() const { return selected_track_indexes_; }
    const PatternItemMap& pattern_items() const { return pattern_items_; }
    bool sync_piano_on_select() const { return sync_piano_on_select_; }

    QList<BasePatternItem*> SelectedPatternItems() const;
    // The items the press of the drag going on picked up: what a job's result
    // selects or clears meanwhile neither joins nor leaves the drag.
    QList<BasePatternItem*> DraggedPatternItems() const;
    QList<PatternEditInterface*> SelectedPatternEdits() const override;
    void ClearPatternSelection() override;
    BasePatternItem* FindPatternItem(const std::shared_ptr<Pattern>& pattern) const;
    // Selects the pattern's item without opening it in the piano roll again.
    void SelectOnlyPatternItem(const std::shared_ptr<Pattern>& pattern);
    // Runs `change` with the piano roll left on what it shows, whatever the
    // selection becomes: a job's result lands while the person may be editing there.
    void KeepPianoWhile(const std::function<void()>& change);
    void RemoveSelectedTrackIndex(int index);
    void RefreshAllPatternItems();
    void RefreshItemsOfPattern(const std::shared_ptr<Pattern>& pattern);
    void RefreshPatternItem(const std::shared_ptr<Pattern>& pattern) override;
    void RemovePatternItem(const std::shared_ptr<Pattern>& pattern) override;
    void RepaintScene() override;
    void CommitPatternEdits(bool with_texts, QUndoCommand* parent = nullptr) override;
    void ExpandWorksDurationWhenNeed(int end) override;
    // The pattern menu; the item's right-button release opens it.
    void ShowContextMenu();
    bool IsAnySelectedPatternMuted() const;

    // The track view's messages, through the editor's toast seam.
    static void ShowToast(int level, const QString& text);
    // The row a track occupies in the current work, -1 when it has none.
    static int TrackIndexOf(const std::shared_ptr<Track>& track);
    static std::shared_ptr<Work> CurrentWork();
    // The current work's track count, 0 without a work.
    static int CurrentTrackCount();

signals:
    void SnSyncTracksToSingerList();
    void SnOpenControlArea(bool open);
    void SnControlAreaTypeChanged();
    void SnClickControlAreaButton();
    void SnInsertMark(QString mark = QString());
    void SnInsertTempo();
    void SnInsertBeat();
    void SnInsertTone();
    void SoloChanged(std::shared_ptr<quorvel::Track> track);

public slots:
    bool AddNewSingTrack(bool is_rap = false, QString singer = QString());
    std::shared_ptr<quorvel::Track> CreateNewSingTrack(bool is_rap, QString singer = QString(),
                                                       QUndoCommand* cmd = nullptr, int index = -1) override;
    bool AddNewAudioTrack();
    std::shared_ptr<quorvel::Track> CreateNewAudioTrack(QUndoCommand* cmd = nullptr, int index = -1) override;
    void SyncAllTrackToScene(bool is_new_works);
    void SyncTrackToScene(const std::shared_ptr<quorvel::Track>& track, bool is_delete) override;
    void SyncPatternToScene(const std::shared_ptr<quorvel::Track>& track,
                            const std::shared_ptr<quorvel::Pattern>& pattern, bool is_delete,
                            bool need_select = false) override;
    void MuteSelectedPattern();
    void AudioPatternToneChanged();
    void ManualSpeedTest();
    void PatternRename();
    void ImportAudioForFileSelectDialog(std::shared_ptr<quorvel::AudioTrack> track = nullptr, int tick = 0);
    void HandleAudioImport(QString path, std::shared_ptr<quorvel::AudioTrack> track = nullptr, int tick = 0,
                           bool is_material = false, float material_bpm = 120.0f);
    void HandleA2MMid(QString midi_path, const float* pitch_list, int size, const float* consonant_list,
                      int consonant_size, std::shared_ptr<quorvel::AudioPattern> audio_pattern);
    void ImportMidiForFileSelectDialog(std::shared_ptr<quorvel::SingTrack> track = nullptr, int tick = 0);
    void HandleMidiImport(QString path, std::shared_ptr<quorvel::SingTrack> track = nullptr, int tick = 0,
                          bool is_material = false, QString title = QString());
    void CreateNewSingPattern(std::shared_ptr<quorvel::SingTrack> track, int tick);
    void CreatePatternByMidiRecord(std::shared_ptr<quorvel::SingTrack> track,
                                   std::shared_ptr<quorvel::SingPattern> pattern);
    void ChangePatternGeometryByMidiRecord(QUndoCommand* parent_cmd, std::shared_ptr<quorvel::SingPattern> pattern,
                                           int start, int end);
    // The clipboard's operations with focus 1 (tracks) and 2 (patterns).
    void HandleTrackClipOperate(int focus, int operate);
    void HandlePatternClipOperate(int focus, int operate);

private:
    QList<BasePatternItem*> PatternItemsWhere(const std::function<bool(const BasePatternItem&)>& test) const;

    // The import steps once the dialogs have answered.
    void ImportSelectedMidiTracks(const MidiImportState& import, bool isAddBpm, bool isAddLyric, bool is_sing,
                                  int rap_type);
    void AddAudioPattern(const AudioImportState& import, bool adopt_bpm);
    // The voice-to-MIDI pitch list (Hz every 10 ms from the audio's content start
    // at `content_start`) as the pattern's pitch curve.
    static void WriteA2MPitchCurve(const Work& work, SingPattern& pattern, int content_start, const float* pitch_list,
                                   int size);
    void InstallProbes();
    void ResetProbes();
    void ResizeView();
    // Scrolls the view up or down to the rows of tracks an import or a job just
    // added: the first surely shows, and as many after it as fit.
    void ScrollTracksIntoView(const QList<std::shared_ptr<Track>>& tracks);

    TrackWidget* view_ = nullptr;
    TrackScene* scene_ = nullptr;
    TrackScaleYAxis* y_axis_ = nullptr;
    ScaledXAxis* x_axis_ = nullptr;
    QList<int> selected_track_indexes_;
    // A removed track's rows were renumbered while the work still held it: the
    // heads read the selection once it is gone.
    bool rows_renumbered_ = false;
    PatternItemMap pattern_items_;
    bool sync_piano_on_select_ = true;
};

}  // namespace quorvel
