#include "view/track/singer_head_item.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "resources/img/image_resources.h"
#include "ui_singer_head_item.h"
#include "util/constants.h"
#include "util/singleton.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/pan_set_widget.h"
#include "view/common/qv_tool_tiper.h"
#include "view/common/reverb_set_widget.h"
#include "view/common/volume_set_widget.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/picture_toggle.h"
#include "view/track/singer_head_bg.h"
#include "view/track/singer_head_label.h"
#include "view/track/track_state.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

const SingerHeadItem* active_drag_head = nullptr;

// The fader's place in the mixer row, between the reverb and the mute and solo
// pair.
constexpr QSize kFaderSize(102, 18);

// Keeps the widgets it watches from being styled. Styling a widget that no
// style sheet rule reaches sets nothing, yet it cost a third of building a head.
// A widget is sent its polish once, so the filter then leaves it: every later
// event of the head's widgets would pass through it for nothing.
class SkipStyling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish) {
            return false;
        }
        watched->removeEventFilter(this);
        return true;
    }
};

// The platform's drag enters the widget the pointer crosses, then ends with the
// release on whatever lies under the pointer once the rows have moved, so a
// title that moved away is never left and keeps its hover look on its new row.
// Every widget of the column that believes it is under the pointer, and is not,
// is told it was left.
void DropStrandedHovers(QWidget* column) {
    const QPoint pointer = QCursor::pos();
    for (QWidget* part : column->findChildren<QWidget*>()) {
        if (!part->testAttribute(Qt::WA_UnderMouse) ||
            (part->isVisible() && part->rect().contains(part->mapFromGlobal(pointer)))) {
            continue;
        }
        part->setAttribute(Qt::WA_UnderMouse, false);
        QEvent left(QEvent::Leave);
        QApplication::sendEvent(part, &left);
        part->update();
    }
}

SingerHeadItem::DragRunner& Runner() {
    static SingerHeadItem::DragRunner runner;
    return runner;
}

}  // namespace

SingerHeadItem::SingerHeadItem(std::shared_ptr<Track> track, TrackState* owner, QWidget* parent)
    : QWidget(parent), track_(std::move(track)), owner_(owner), ui_(std::make_unique<Ui_SingerHeadItem>()) {
    InitImageResources();
    ui_->setupUi(this);
    // The form cannot align a row that is a layout of its own: the mixer row
    // keeps its width, centred under the title.
    ui_->column_layout->setAlignment(ui_->mixer_row, Qt::AlignCenter);
    ui_->item_color_->setAttribute(Qt::WA_StyledBackground);
    ui_->widget->setAttribute(Qt::WA_StyledBackground);
    ui_->reverb_switch->SetPictures(QStringLiteral(":/img/track/reverb_open"),
                                    QStringLiteral(":/img/track/reverb_close"));
    ui_->reverb_menu->SetPictures(QStringLiteral(":/img/track/reverb_menu_open"),
                                  QStringLiteral(":/img/track/reverb_menu_close"));
    ui_->mute_btn->SetPictures(QStringLiteral(":/img/track/mute_on"), QStringLiteral(":/img/track/mute_off"));
    ui_->solo_btn->SetPictures(QStringLiteral(":/img/track/solo_on"), QStringLiteral(":/img/track/solo_off"));
    setAcceptDrops(true);
    Initialise();
    // Of the head's widgets only these have style rules: the strip, the
    // separator and the title their own, the backdrop beneath the title and
    // the avatar the column's (TrackSingerWidget). Widgets made later, the
    // typing fields and pop-ups, are styled as usual.
    const QList<QWidget*> styled = {ui_->item_color_, ui_->widget, ui_->title_edit, ui_->widget_3, ui_->item_head_};
    auto* skip_styling = new SkipStyling(this);
    installEventFilter(skip_styling);
    for (QWidget* part : findChildren<QWidget*>()) {
        if (!styled.contains(part)) {
            part->installEventFilter(skip_styling);
        }
    }
}

SingerHeadItem::~SingerHeadItem() = default;

SingerHeadBg* SingerHeadItem::background() const { return ui_->item_bg; }
SingerHeadLabel* SingerHeadItem::avatar() const { return ui_->item_head_; }
QWidget* SingerHeadItem::colour_strip() const { return ui_->item_color_; }
FocusClearLineEdit* SingerHeadItem::title_edit() const { return ui_->title_edit; }
PanSetWidget* SingerHeadItem::pan_set() const { return ui_->pan_set; }
QPushButton* SingerHeadItem::reverb_switch() const { return ui_->reverb_switch; }
ReverbSetWidget* SingerHeadItem::reverb_edit() const { return ui_->reverb_edit; }
QPushButton* SingerHeadItem::reverb_menu() const { return ui_->reverb_menu; }
QCheckBox* SingerHeadItem::mute_btn() const { return ui_->mute_btn; }
QCheckBox* SingerHeadItem::solo_btn() const { return ui_->solo_btn; }

bool SingerHeadItem::HasHead(const std::shared_ptr<Track>& track) {
    return track != nullptr && (track->type() == Track::kSing || track->type() == Track::kAudio);
}

SingerHeadItem* SingerHeadItem::CreateForTrack(const std::shared_ptr<Track>& track, TrackState* owner,
                                               QWidget* parent) {
    return HasHead(track) ? new SingerHeadItem(track, owner, parent) : nullptr;
}

void SingerHeadItem::Initialise() {
    new QvToolTiper(ui_->reverb_switch, tr("混响开关"), QString());
    new QvToolTiper(ui_->solo_btn, tr("独奏"), QString());
    new QvToolTiper(ui_->mute_btn, tr("静音"), QString());

    connect(owner_, &TrackState::SnTrackParamsUpdate, this, [this](const std::shared_ptr<Track>& track) {
        if (track == track_) {
            ShowTrack();
        } else {
            RefreshSoloMute();
        }
    });
    connect(owner_, &TrackState::SnSelectedTrackIndexChanged, this, &SingerHeadItem::RefreshSelection);
    connect(Singleton<AudioControl>::Instance(), &AudioControl::MidiRecordStatus, this,
            [this](AudioControl::MidiRecordType type) {
                if (type == AudioControl::kRecordingStarted || type == AudioControl::kRecordingStopped) {
                    RefreshRecording();
                }
            });

    ui_->title_edit->show();
    connect(ui_->title_edit, &FocusClearLineEdit::CommitValue, this, &SingerHeadItem::CommitName);
    connect(ui_->title_edit, &FocusClearLineEdit::CancelValue, this,
            [this] { ShowName(); });

    connect(owner_, &TrackState::SoloChanged, this, [this](const std::shared_ptr<Track>& track) {
        if (track == track_) {
            ToggleSolo();
        }
    });
    connect(ui_->solo_btn, &QCheckBox::clicked, this, &SingerHeadItem::ToggleSolo);
    connect(ui_->mute_btn, &QCheckBox::clicked, this, &SingerHeadItem::ToggleMute);

    // The fader takes the place and the name of the form's volume_edit.
    volume_ = new VolumeSetWidget(owner_, track_, this);
    volume_->setObjectName(QStringLiteral("volume_edit"));
    volume_->setFixedSize(kFaderSize);
    ui_->volume_row->addWidget(volume_);
    // Beneath the fader and the knob lies the column's colour, which widget_3 paints.
    const QColor column_colour{QLatin1String(SingerHeadBg::kColumnColour)};
    volume_->SetBackdrop(column_colour);
    ui_->pan_set->SetBackdrop(column_colour);
    // Levels come from the engine poll; a queued delivery keeps working should
    // they ever be emitted from an engine thread.
    connect(Singleton<AudioControl>::Instance(), &AudioControl::RmsChanged, this,
            [this](int id, float left, float right) {
                if (id == track_->audio_track_id()) {
                    volume_->SetLevel(left, right);
                }
            });
    connect(ui_->pan_set, &PanSetWidget::CommitValue, this, &SingerHeadItem::EditPan);
    // Connected on every head: a head may show a singing track later, and an
    // audio track's head hides these controls.
    ConnectReverb();
    ShowTrack();
}

void SingerHeadItem::SetTrack(std::shared_ptr<Track> track) {
    // Typing begun for the old track must not land on the new one.
    if (ui_->title_edit->hasFocus()) {
        ui_->title_edit->Cancel();
    }
    ui_->pan_set->CancelTyping();
    ui_->reverb_edit->CancelTyping();
    pan_before_gesture_.reset();
    track_ = std::move(track);
    drag_anchor_ = QPointF();
    ui_->item_head_->SetDropHint(SingerHeadLabel::kNoHint);
    volume_->SetTrack(track_);
    ShowTrack();
}

void SingerHeadItem::ShowName() {
    ui_->title_edit->setText(track_->name());
    // Setting the text puts the cursor at its end, and the field scrolls to
    // it: a name longer than the field would show its tail, cut mid-word.
    if (!ui_->title_edit->hasFocus()) {
        ui_->title_edit->setCursorPosition(0);
    }
}

void SingerHeadItem::ShowTrack() {
    ui_->item_head_->SetTrack(track_);
    ui_->item_bg->SetRapTrack(IsRapTrack());
    ShowName();
    ui_->pan_set->SetValue(track_->pan() / 10.0f);
    volume_->update();
    const bool sings = sing_track() != nullptr;
    // Showing a widget that already shows with its head still styles it at
    // once, apart from the head's own styling a moment later.
    for (QWidget* reverb_part : {static_cast<QWidget*>(ui_->reverb_switch), static_cast<QWidget*>(ui_->reverb_edit),
                                 static_cast<QWidget*>(ui_->reverb_menu)}) {
        if (reverb_part->isVisibleTo(this) != sings) {
            reverb_part->setVisible(sings);
        }
    }
    if (sings) {
        RefreshReverb();
    }
    RefreshSoloMute();
    RefreshSelection();
    RefreshRecording();
}

void SingerHeadItem::ConnectReverb() {
    connect(ui_->reverb_switch, &QPushButton::clicked, this, &SingerHeadItem::SwitchReverb);
    connect(ui_->reverb_edit, &ReverbSetWidget::ValueChange, this, &SingerHeadItem::PreviewReverbLevel);
    connect(ui_->reverb_edit, &ReverbSetWidget::CommitValue, this, &SingerHeadItem::CommitReverbLevel);
    connect(ui_->reverb_menu, &QPushButton::clicked, this, &SingerHeadItem::OpenReverbMenu);
}

SingTrack* SingerHeadItem::sing_track() const {
    return track_->type() == Track::kSing ? static_cast<SingTrack*>(track_.get()) : nullptr;
}

bool SingerHeadItem::IsRapTrack() const { return sing_track() != nullptr && sing_track()->is_rap_track(); }
bool SingerHeadItem::IsMelodyTrack() const { return sing_track() != nullptr && !sing_track()->is_rap_track(); }
bool SingerHeadItem::IsAudioTrack() const { return track_->type() == Track::kAudio; }

int SingerHeadItem::TrackIndex() const { return TrackState::TrackIndexOf(track_); }

void SingerHeadItem::SetDropHint(int hint) { ui_->item_head_->SetDropHint(hint); }

// --- Displays ---

void SingerHeadItem::RefreshReverb() {
    const SingTrack* sing = sing_track();
    ui_->reverb_switch->setChecked(sing->is_reverb_open());
    ui_->reverb_edit->SetReverbOn(sing->is_reverb_open());
    const int type = sing->reverb_type();
    const QString name = type >= 0 && type < reverb_preset_names.size() ? reverb_preset_names[type] : QString();
    ui_->reverb_edit->SetValue(name, sing->reverb_db());
}

void SingerHeadItem::RefreshSoloMute() {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    bool any_solo = false;
    if (work != nullptr) {
        for (const std::shared_ptr<Track>& track : work->tracks()) {
            any_solo = any_solo || track->solo();
        }
    }
    if (any_solo) {
        ui_->solo_btn->setChecked(track_->solo());
        // Silenced by another's solo, or by its own mute, which a solo does not lift.
        ui_->mute_btn->setChecked(!track_->solo() || track_->mute());
    } else {
        ui_->solo_btn->setChecked(false);
        ui_->mute_btn->setChecked(track_->mute());
    }
    RefreshColour();
}

void SingerHeadItem::RefreshColour() {
    const QString strip = track_->mute() ? QLatin1String(kMutedStripColour) : track_->color();
    const QString sheet = QStringLiteral("background-color:%1;\nborder:none;\n").arg(strip);
    // Setting a sheet styles the widget again even when it is the same one.
    if (ui_->item_color_->styleSheet() != sheet) {
        ui_->item_color_->setStyleSheet(sheet);
    }
    ui_->item_bg->SetColor(track_->color());
    ui_->item_head_->SetColor(track_->color());
}

void SingerHeadItem::RefreshSelection() {
    const bool selected = owner_->selected_track_indexes().contains(TrackIndex());
    ui_->item_bg->SetSelected(selected);
    ui_->item_head_->SetSelected(selected);
}

void SingerHeadItem::RefreshRecording() {
    const bool recording = Singleton<AudioControl>::Instance()->record_track() == track_;
    ui_->item_bg->SetRecording(recording);
    ui_->item_head_->SetRecording(recording);
}

void SingerHeadItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    ui_->item_bg->SetHovered(true);
    ui_->item_head_->SetHovered(true);
}

void SingerHeadItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    ui_->item_bg->SetHovered(false);
    ui_->item_head_->SetHovered(false);
}

// --- Selection and the reorder drag ---

void SingerHeadItem::mousePressEvent(QMouseEvent* event) {
    drag_anchor_ = QPointF();
    if (event->button() == Qt::LeftButton && !Singleton<AudioControl>::Instance()->IsPlaying()) {
        drag_anchor_ = event->position();
    }
    const int index = TrackIndex();
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        return;
    }
    QList<int>& selection = owner_->selected_track_indexes();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        if (selection.contains(index)) {
            if (event->button() == Qt::LeftButton) {
                owner_->RemoveSelectedTrackIndex(index);
            }
            emit owner_->SnSelectedTrackIndexChanged();
            return;
        }
        selection.append(index);
    } else if (event->button() == Qt::LeftButton || !selection.contains(index)) {
        selection = {index};
    }
    emit owner_->SnSelectedTrackIndexChanged();
}

void SingerHeadItem::mouseMoveEvent(QMouseEvent* event) {
    if (drag_anchor_.isNull()) {
        return;
    }
    if ((event->position() - drag_anchor_).manhattanLength() > QApplication::startDragDistance()) {
        StartReorderDrag(event->position().toPoint());
    }
}

void SingerHeadItem::StartReorderDrag(QPoint hot_spot) {
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(qRound(width() * ratio), qRound(height() * ratio)));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPixmap own = grab();
        QPainter painter(&picture);
        painter.setOpacity(0.5);
        painter.drawPixmap(0, 0, own);
    }
    auto* drag = new QDrag(this);
    drag->setPixmap(picture);
    drag->setHotSpot(hot_spot);
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kTrackIndexMime), QByteArray::number(TrackIndex()));
    drag->setMimeData(mime);
    active_drag_head = this;
    if (Runner()) {
        Runner()(drag);
    } else {
        drag->exec(Qt::MoveAction);
    }
    active_drag_head = nullptr;
    drag->deleteLater();
    // Queued behind the drag's own release, which is posted before the drag returns.
    QTimer::singleShot(0, parentWidget(), [column = QPointer<QWidget>(parentWidget())] {
        if (column != nullptr) {
            DropStrandedHovers(column);
        }
    });
}

void SingerHeadItem::SetDragRunner(DragRunner runner) { Runner() = std::move(runner); }

const SingerHeadItem* SingerHeadItem::dragging_head() { return active_drag_head; }

}  // namespace quorvel
