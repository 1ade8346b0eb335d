#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDrag;
class QPushButton;

namespace quorvel {

class AudioTrack;
class FocusClearLineEdit;
class PanSetWidget;
class ReverbSetWidget;
class SingerHeadBg;
class SingerHeadLabel;
class SingTrack;
class Track;
class TrackState;
class Ui_SingerHeadItem;
class VolumeSetWidget;

// The head of one track in the header column: colour strip, avatar, name,
// pan, volume with level meter, reverb (singing tracks), mute and solo. It
// selects its track, starts the drag that reorders tracks, opens the track menu
// and takes a singer dropped from the singer panel. It keeps no copy of track
// data: every refresh reads the track.
class SingerHeadItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 76;
    static constexpr char kSingerMime[] = "application/x-Quorvel-Singer";
    static constexpr char kTrackIndexMime[] = "application/x-Quorvel-trackindex";
    static constexpr char kMutedStripColour[] = "#9C9EA0";

    SingerHeadItem(std::shared_ptr<Track> track, TrackState* owner, QWidget* parent = nullptr);
    ~SingerHeadItem() override;

    // Singing and audio tracks have heads; other kinds have no row.
    static bool HasHead(const std::shared_ptr<Track>& track);
    // A head for a singing or an audio track; null for any other kind.
    static SingerHeadItem* CreateForTrack(const std::shared_ptr<Track>& track, TrackState* owner, QWidget* parent);

    std::shared_ptr<Track> track() const { return track_; }
    // Shows another track, as a head made for it would. The column refills its
    // heads when a work opens: building and styling a head costs far more.
    void SetTrack(std::shared_ptr<Track> track);
    bool IsRapTrack() const;
    bool IsMelodyTrack() const;
    bool IsAudioTrack() const;
    void SetDropHint(int hint);

    // The form's parts, for the list and for tests.
    SingerHeadBg* background() const;
    SingerHeadLabel* avatar() const;
    QWidget* colour_strip() const;
    FocusClearLineEdit* title_edit() const;
    PanSetWidget* pan_set() const;
    VolumeSetWidget* volume_fader() const { return volume_; }
    QPushButton* reverb_switch() const;
    ReverbSetWidget* reverb_edit() const;
    QPushButton* reverb_menu() const;
    QCheckBox* mute_btn() const;
    QCheckBox* solo_btn() const;

    // The colour chooser "more colours" opens: runs modally over the head, calls
    // preview for every colour the user looks at and returns the chosen colour,
    // or an invalid one when cancelled. Tests put a scripted one in.
    using ColourChooser = std::function<QColor(QWidget* parent, const QColor& initial,
                                               const std::function<void(const QColor&)>& preview)>;
    static void SetColourChooser(ColourChooser chooser);
    // Runs a reorder drag to its end: QDrag::exec unless a test scripts the drop.
    using DragRunner = std::function<Qt::DropAction(QDrag* drag)>;
    static void SetDragRunner(DragRunner runner);
    // The head whose reorder drag is running, null between drags.
    static const SingerHeadItem* dragging_head();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Initialise();
    // Everything the head shows of its track, read afresh.
    void ShowTrack();
    // The track's name in the title, from its start when it is not being typed.
    void ShowName();
    void ConnectReverb();
    void RefreshReverb();
    void RefreshSoloMute();
    void RefreshColour();
    void RefreshSelection();
    void RefreshRecording();
    int TrackIndex() const;
    SingTrack* sing_track() const;

    // Controls.
    void CommitName(const QString& name);
    void EditPan(bool is_commit, double current, double down);
    void ToggleMute();
    void ToggleSolo();
    void PushSoloMute(bool old_solo, bool old_mute);
    void SwitchReverb(bool on);
    void PreviewReverbLevel(float gain);
    void CommitReverbLevel(float gain);
    void OpenReverbMenu(bool checked);
    void ChooseReverbType(int type);

    // Track menu and colours.
    void ShowContextMenu();
    void CommitColour(const QString& colour);
    void ChooseMoreColours();
    void PreviewColourOfSelected(const QList<std::shared_ptr<Track>>& tracks, const QList<QString>& colours);
    QList<std::shared_ptr<Track>> SelectedTracks() const;

    // Singer drop.
    void DropSinger(QDropEvent* event);
    void StartReorderDrag(QPoint hot_spot);

    std::shared_ptr<Track> track_;
    TrackState* owner_;
    // The track's pan when the knob's current gesture began.
    std::optional<float> pan_before_gesture_;
    QPointF drag_anchor_;

    std::unique_ptr<Ui_SingerHeadItem> ui_;
    VolumeSetWidget* volume_ = nullptr;
};

}  // namespace quorvel
