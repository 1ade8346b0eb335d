#pragma once

#include <QRect>
#include <QWidget>

#include <memory>

#include "view/track/track_contract.h"

class QHBoxLayout;

namespace quorvel {

class SingTrack;
class TrackImports;
class TrackPresenter;
class TrackSingerWidget;
class TrackState;
class TrackWidget;

// The track view as a whole, the editor window's central widget: the header
// column, a separator and the track view over one controller. It answers what
// other modules ask of the track list through the track hub: new tracks,
// opened works, materials and job results, MIDI recording, the guides.
class TrackArea : public QWidget, public TrackContract::ViewInterface {
    Q_OBJECT
public:
    // The notes the rap guide's demonstration track sings.
    struct GuideNote {
        int start;
        const char* lyric;
        const char* pronunciation;
    };
    static constexpr GuideNote kRapGuideNotes[] = {
        {1920, "一", "yi"}, {2280, "二", "er"}, {2640, "三", "san"}, {3000, "四", "si"}, {3360, "五", "wu"}};
    static constexpr int kRapGuideNoteLength = 240;
    static constexpr int kRapGuideNoteKey = 60;
    static constexpr char kExampleMark[] = "前奏部分";

    explicit TrackArea(QWidget* parent = nullptr);
    ~TrackArea() override;

    void InitView() override;
    void InitData() override { InitConnections(); }
    void InitConnections();

    void SyncAllTrackToScene() override;
    void AddNewSingTrack(bool is_rap, const QString& singer) override;
    void AddNewAudioTrack() override;
    void SelectPattern(std::shared_ptr<Pattern> pattern) override;
    void NotifySoloChanged(std::shared_ptr<Track> track) override;
    void ShowSelectedPatternInPiano() override;

    // The header column's buttons in the editor window's coordinates, for the
    // guides that point at them: the new-track button and the lanes' toggle.
    QRect NewTrackGuideRect() const;
    QRect MarkGuideRect() const;
    // The height that shows the view's rulers, its open lanes and one whole track
    // row: the editor window leaves the track view at least this much.
    int OneTrackShownHeight() const;

    TrackState* state() const { return state_; }
    TrackWidget* track_widget() const { return track_widget_; }
    TrackSingerWidget* singer_widget() const { return singer_widget_; }
    TrackPresenter* presenter() const { return presenter_.get(); }
    const std::shared_ptr<SingTrack>& guide_track() const { return guide_track_; }
    // Not owned; null puts the controller's own imports back.
    void SetImports(TrackImports* imports);

private:
    QRect ButtonRectInWindow(const QWidget* button) const;
    void ImportMaterial(const QString& path, const QString& type, const QString& title, float bpm);
    void RunRapGuide(bool is_add);
    void AddRapGuideTrack();
    void SyncReadyTrack(const std::shared_ptr<Track>& track);
    TrackImports* imports() const;

    QHBoxLayout* horizontal_layout_ = nullptr;
    std::unique_ptr<TrackPresenter> presenter_;
    TrackState* state_ = nullptr;
    TrackWidget* track_widget_ = nullptr;
    TrackSingerWidget* singer_widget_ = nullptr;
    std::unique_ptr<TrackImports> state_imports_;
    TrackImports* imports_override_ = nullptr;
    std::shared_ptr<SingTrack> guide_track_;
};

}  // namespace quorvel
