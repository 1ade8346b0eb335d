#include "view/track/singer_head_item.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/img/image_resources.h"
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

QHBoxLayout* Row(QWidget* widget, int spacing = 0) {
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* HeadColumn(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QSpacerItem* Spring(int width, int height) {
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QWidget* Named(QWidget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

constexpr char kNameSheet[] =
    "QLineEdit{ background:rgba(0,0,0,0%); border:none; font:12pt; color:white;}"
    "QLineEdit:hover{background:rgba(255,255,255,0.12%);border-radius:2px}";
constexpr char kSeparatorSheet[] = "background-color:#101216;\nborder:none;";
constexpr int kMaxNameLength = 30;

const SingerHeadItem* active_drag_head = nullptr;

SingerHeadItem::DragRunner& Runner() {
    static SingerHeadItem::DragRunner runner;
    return runner;
}

}  // namespace

SingerHeadItem::SingerHeadItem(std::shared_ptr<Track> track, TrackState* owner, QWidget* parent)
    : QWidget(parent), track_(std::move(track)), owner_(owner) {
    InitImageResources();
    BuildForm();
    setAcceptDrops(true);
    Initialise();
}

SingerHeadItem::~SingerHeadItem() = default;

bool SingerHeadItem::HasHead(const std::shared_ptr<Track>& track) {
    return track != nullptr && (track->type() == Track::kSing || track->type() == Track::kAudio);
}

SingerHeadItem* SingerHeadItem::CreateForTrack(const std::shared_ptr<Track>& track, TrackState* owner,
                                               QWidget* parent) {
    return HasHead(track) ? new SingerHeadItem(track, owner, parent) : nullptr;
}

void SingerHeadItem::BuildForm() {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__SingerHeadItem"));
    }
    setWindowTitle(QStringLiteral("SingerHeadItem"));
    setFixedSize(kWidth, kHeight);
    QVBoxLayout* head_layout = HeadColumn(this);

    item_container_ = Named(new QWidget(this), "item_container");
    item_container_->setMaximumWidth(kWidth);
    item_container_->setFixedHeight(74);
    QHBoxLayout* container_layout = Row(item_container_);
    item_color_ = Named(new QWidget(item_container_), "item_color_");
    item_color_->setFixedWidth(5);
    item_color_->setAttribute(Qt::WA_StyledBackground);
    container_layout->addWidget(item_color_);
    item_bg_ = new SingerHeadBg(item_container_);
    item_bg_->setObjectName(QStringLiteral("item_bg"));
    item_bg_->setFixedWidth(355);
    container_layout->addWidget(item_bg_);

    QHBoxLayout* bg_layout = Row(item_bg_);
    bg_layout->addItem(Spring(10, 20));
    item_head_ = new SingerHeadLabel(item_bg_);
    item_head_->setObjectName(QStringLiteral("item_head_"));
    item_head_->setFixedSize(32, 32);
    bg_layout->addWidget(item_head_);
    bg_layout->addItem(Spring(10, 20));
    QWidget* widget_3 = Named(new QWidget(item_bg_), "widget_3");
    widget_3->setFixedWidth(284);
    bg_layout->addWidget(widget_3);

    QVBoxLayout* column = HeadColumn(widget_3);
    QWidget* widget_2 = Named(new QWidget(widget_3), "widget_2");
    widget_2->setFixedWidth(284);
    QHBoxLayout* title_row = Row(widget_2);
    title_row->setContentsMargins(0, 10, 24, 0);
    title_edit_ = new FocusClearLineEdit(widget_2);
    title_edit_->setObjectName(QStringLiteral("title_edit"));
    title_edit_->setFixedSize(178, 20);
    title_row->addWidget(title_edit_);
    title_row->addItem(Spring(20, 20));
    QWidget* widget_8 = Named(new QWidget(widget_2), "widget_8");
    QVBoxLayout* pan_column = HeadColumn(widget_8);
    pan_set_ = new PanSetWidget(widget_8);
    pan_set_->setObjectName(QStringLiteral("pan_set"));
    pan_set_->setFixedSize(22, 22);
    pan_column->addWidget(pan_set_, 0, Qt::AlignRight);
    title_row->addWidget(widget_8);
    column->addWidget(widget_2);

    QWidget* widget_4 = Named(new QWidget(widget_3), "widget_4");
    QHBoxLayout* mixer_row = Row(widget_4, 17);
    mixer_row->setContentsMargins(0, 0, 10, 0);
    reverb_container_ = Named(new QWidget(widget_4), "reverb_container");
    reverb_container_->setFixedSize(92, 14);
    QHBoxLayout* reverb_row = Row(reverb_container_, 2);
    reverb_switch_ = new PicturePushButton(QStringLiteral(":/img/track/reverb_open"),
                                           QStringLiteral(":/img/track/reverb_close"), reverb_container_);
    reverb_switch_->setObjectName(QStringLiteral("reverb_switch"));
    reverb_switch_->setCheckable(true);
    reverb_switch_->setMinimumSize(17, 14);
    reverb_switch_->setMaximumSize(16, 13);
    reverb_row->addWidget(reverb_switch_);
    reverb_edit_ = new ReverbSetWidget(reverb_container_);
    reverb_edit_->setObjectName(QStringLiteral("reverb_edit"));
    reverb_edit_->setMinimumHeight(14);
    reverb_edit_->setMaximumHeight(13);
    reverb_row->addWidget(reverb_edit_);
    reverb_menu_ = new PicturePushButton(QStringLiteral(":/img/track/reverb_menu_open"),
                                         QStringLiteral(":/img/track/reverb_menu_close"), reverb_container_);
    reverb_menu_->setObjectName(QStringLiteral("reverb_menu"));
    reverb_menu_->setCheckable(true);
    reverb_menu_->setMinimumSize(14, 14);
    reverb_menu_->setMaximumSize(13, 13);
    reverb_menu_->setIconSize(QSize(16, 16));
    reverb_row->addWidget(reverb_menu_);
    mixer_row->addWidget(reverb_container_, 0, Qt::AlignVCenter);
    volume_edit_ = Named(new QWidget(widget_4), "volume_edit");
    volume_edit_->setFixedSize(102, 18);
    Row(volume_edit_);
    mixer_row->addWidget(volume_edit_);
    QWidget* widget_5 = Named(new QWidget(widget_4), "widget_5");
    widget_5->setFixedSize(39, 12);
    QHBoxLayout* buttons = Row(widget_5);
    mute_btn_ = new PictureCheckBox(QStringLiteral(":/img/track/mute_on"), QStringLiteral(":/img/track/mute_off"),
                                    widget_5);
    mute_btn_->setObjectName(QStringLiteral("mute_btn"));
    mute_btn_->setFixedSize(19, 12);
    buttons->addWidget(mute_btn_, 0, Qt::AlignVCenter);
    solo_btn_ = new PictureCheckBox(QStringLiteral(":/img/track/solo_on"), QStringLiteral(":/img/track/solo_off"),
                                    widget_5);
    solo_btn_->setObjectName(QStringLiteral("solo_btn"));
    solo_btn_->setFixedSize(20, 12);
    buttons->addWidget(solo_btn_, 0, Qt::AlignVCenter);
    mixer_row->addWidget(widget_5, 0, Qt::AlignCenter);
    column->addWidget(widget_4, 0, Qt::AlignCenter);

    head_layout->addWidget(item_container_);
    QWidget* separator = Named(new QWidget(this), "widget");
    separator->setFixedHeight(2);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(QLatin1String(kSeparatorSheet));
    head_layout->addWidget(separator);
}

void SingerHeadItem::Initialise() {
    new QvToolTiper(reverb_switch_, tr("混响开关"), QString());
    new QvToolTiper(solo_btn_, tr("独奏"), QString());
    new QvToolTiper(mute_btn_, tr("静音"), QString());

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

    title_edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_edit_->setStyleSheet(QLatin1String(kNameSheet));
    title_edit_->setMaxLength(kMaxNameLength);
    title_edit_->show();
    connect(title_edit_, &FocusClearLineEdit::CommitValue, this, &SingerHeadItem::CommitName);

    connect(owner_, &TrackState::SoloChanged, this, [this](const std::shared_ptr<Track>& track) {
        if (track == track_) {
            ToggleSolo();
        }
    });
    connect(solo_btn_, &QCheckBox::clicked, this, &SingerHeadItem::ToggleSolo);
    connect(mute_btn_, &QCheckBox::clicked, this, &SingerHeadItem::ToggleMute);

    volume_ = new VolumeSetWidget(owner_, track_, volume_edit_);
    volume_edit_->layout()->addWidget(volume_);
    // Levels come from the engine poll; a queued delivery keeps working should
    // they ever be emitted from an engine thread.
    connect(Singleton<AudioControl>::Instance(), &AudioControl::RmsChanged, this,
            [this](int id, float left, float right) {
                if (id == track_->audio_track_id()) {
                    volume_->SetLevel(left, right);
                }
            });
    connect(pan_set_, &PanSetWidget::CommitValue, this, &SingerHeadItem::EditPan);
    // Connected on every head: a head may show a singing track later, and an
    // audio track's head hides these controls.
    ConnectReverb();
    ShowTrack();
}

void SingerHeadItem::SetTrack(std::shared_ptr<Track> track) {
    track_ = std::move(track);
    drag_anchor_ = QPointF();
    item_head_->SetDropHint(SingerHeadLabel::kNoHint);
    volume_->SetTrack(track_);
    ShowTrack();
}

void SingerHeadItem::ShowTrack() {
    item_head_->SetTrack(track_);
    item_bg_->SetRapTrack(IsRapTrack());
    title_edit_->setText(track_->name());
    pan_set_->SetValue(track_->pan() / 10.0f);
    volume_->update();
    const bool sings = sing_track() != nullptr;
    reverb_switch_->setVisible(sings);
    reverb_edit_->setVisible(sings);
    reverb_menu_->setVisible(sings);
    if (sings) {
        RefreshReverb();
    }
    RefreshSoloMute();
    RefreshSelection();
    RefreshRecording();
}

void SingerHeadItem::ConnectReverb() {
    connect(reverb_switch_, &QPushButton::clicked, this, &SingerHeadItem::SwitchReverb);
    connect(reverb_edit_, &ReverbSetWidget::ValueChange, this, &SingerHeadItem::PreviewReverbLevel);
    connect(reverb_edit_, &ReverbSetWidget::CommitValue, this, &SingerHeadItem::CommitReverbLevel);
    connect(reverb_menu_, &QPushButton::clicked, this, &SingerHeadItem::OpenReverbMenu);
}

SingTrack* SingerHeadItem::sing_track() const {
    return track_->type() == Track::kSing ? static_cast<SingTrack*>(track_.get()) : nullptr;
}

bool SingerHeadItem::IsRapTrack() const { return sing_track() != nullptr && sing_track()->is_rap_track(); }
bool SingerHeadItem::IsMelodyTrack() const { return sing_track() != nullptr && !sing_track()->is_rap_track(); }
bool SingerHeadItem::IsAudioTrack() const { return track_->type() == Track::kAudio; }

int SingerHeadItem::TrackIndex() const { return TrackState::TrackIndexOf(track_); }

void SingerHeadItem::SetDropHint(int hint) { item_head_->SetDropHint(hint); }

// --- Displays ---

void SingerHeadItem::RefreshReverb() {
    const SingTrack* sing = sing_track();
    reverb_switch_->setChecked(sing->is_reverb_open());
    reverb_edit_->SetReverbOn(sing->is_reverb_open());
    const int type = sing->reverb_type();
    const QString name = type >= 0 && type < reverb_preset_names.size() ? reverb_preset_names[type] : QString();
    reverb_edit_->SetValue(name, sing->reverb_db());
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
        solo_btn_->setChecked(track_->solo());
        mute_btn_->setChecked(!track_->solo());
    } else {
        solo_btn_->setChecked(false);
        mute_btn_->setChecked(track_->mute());
    }
    RefreshColour();
}

void SingerHeadItem::RefreshColour() {
    const QString strip = track_->mute() ? QLatin1String(kMutedStripColour) : track_->color();
    const QString sheet = QStringLiteral("background-color:%1;\nborder:none;\n").arg(strip);
    // Setting a sheet styles the widget again even when it is the same one.
    if (item_color_->styleSheet() != sheet) {
        item_color_->setStyleSheet(sheet);
    }
    item_bg_->SetColor(track_->color());
    item_head_->SetColor(track_->color());
}

void SingerHeadItem::RefreshSelection() {
    const bool selected = owner_->selected_track_indexes().contains(TrackIndex());
    item_bg_->SetSelected(selected);
    item_head_->SetSelected(selected);
}

void SingerHeadItem::RefreshRecording() {
    const bool recording = Singleton<AudioControl>::Instance()->record_track() == track_;
    item_bg_->SetRecording(recording);
    item_head_->SetRecording(recording);
}

void SingerHeadItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    item_bg_->SetHovered(true);
    item_head_->SetHovered(true);
}

void SingerHeadItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    item_bg_->SetHovered(false);
    item_head_->SetHovered(false);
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
}

void SingerHeadItem::SetDragRunner(DragRunner runner) { Runner() = std::move(runner); }

const SingerHeadItem* SingerHeadItem::dragging_head() { return active_drag_head; }

}  // namespace quorvel
