/*
 * Shows one material as a list row with a play button and a progress bar, and turns mouse input
 * into selection, import and drag. Fill() writes the texts once, at construction. Every press, on
 * the row or on its button or bar, goes through Press(), which records where it began and whether
 * the files are on disk; mouseMoveEvent() relies on both to decide on a drag. Selection and hover
 * are two flags that UpdateStyle() passes to the button and paintEvent() turns into a background
 * colour.
 */
#include "view/material/material_data_item.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "models/network/material_data.h"
#include "models/service/track_module_service.h"
#include "ui_material_data_item.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/work_texts.h"
#include "view/material/material_files.h"
#include "view/material/material_item_btn.h"
#include "view/material/material_item_progress.h"

namespace quorvel {

namespace {

const QColor kSeparator(QStringLiteral("#101216"));

// Elided at the right to `width`; the full text as tooltip when it is wider.
void SetElided(QLabel* label, const QString& text, int width) {
    // Measured with the label's current font, so the font has to be set before this is called.
    const QFontMetrics metrics = label->fontMetrics();
    label->setText(metrics.elidedText(text, Qt::ElideRight, width));
    if (metrics.boundingRect(text).width() > width) {
        label->setToolTip(text);
    }
}

}  // namespace

MaterialDataItem::MaterialDataItem(std::shared_ptr<MaterialData> material, bool is_beat_layout, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui_MaterialDataItem>()),
      material_(std::move(material)),
      is_beat_layout_(is_beat_layout) {
    ui_->setupUi(this);
    Fill();
    // Adds the row itself to the button's signal, so a listener knows which row asked to play.
    connect(ui_->play_btn_, &MaterialItemBtn::PlayStatus, this,
            [this](bool play, const QString& path) { emit PlayStatus(this, play, path); });
    connect(ui_->progress_, &MaterialItemProgress::PosChanged, this, &MaterialDataItem::PosChanged);
    // The button and the bar keep their presses; the row still selects.
    ui_->play_btn_->installEventFilter(this);
    ui_->progress_->installEventFilter(this);
}

MaterialDataItem::~MaterialDataItem() = default;

// Up to six significant digits without trailing zeros: 120.0 gives "120" and 92.5 gives "92.5".
QString MaterialDataItem::TempoText(float bpm) { return QString::number(bpm, 'g', 6); }

// Segments 4, 4 and 8 give "4,4,8"; an empty list gives an empty text.
QString MaterialDataItem::SegmentsText(const QList<int>& segments) {
    QStringList parts;
    for (const int segment : segments) {
        parts.append(QString::number(segment));
    }
    return parts.join(QLatin1Char(','));
}

void MaterialDataItem::Fill() {
    QFont font = this->font();
    font.setPixelSize(11);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(QStringLiteral("#ffffff")));
    // Comes before any text is set, because SetElided() measures with the label's font.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setFont(font);
        label->setPalette(palette);
    }
    // Without a material the row stays blank and its button is given none; the other methods that
    // read material_ check for this themselves.
    if (material_ == nullptr) {
        return;
    }
    const MaterialData& m = *material_;
    SetElided(ui_->title_label_, m.title, kTitleWidth);
    if (is_beat_layout_) {
        setMinimumWidth(kBeatRowWidth);
        ui_->style_label_->setText(m.style);
        ui_->tempo_label_->setText(TempoText(m.bpm));
        ui_->beat_label_->setText(QString::number(m.beat_x) + QLatin1Char('/') + QString::number(m.beat_y));
        ui_->tone_label_->setText(m.tone);
        ui_->duration_label_->setText(FormatDuration(static_cast<int>(m.duration)));
        SetElided(ui_->author_label_, m.author, kAuthorWidth);
    } else {
        setFixedWidth(kFlowRowWidth);
        ui_->style_label_->hide();
        ui_->duration_label_->hide();
        // This layout reuses the labels for other values: the tempo label shows the bars, the beat
        // label the segments and the tone label the tempo. ItemTabWidget titles the same labels to
        // match, so a change here needs one there.
        ui_->tempo_label_->setText(QString::number(m.bars));
        ui_->beat_label_->setFixedWidth(102);
        ui_->beat_label_->setText(SegmentsText(m.segments));
        ui_->tone_label_->setText(TempoText(m.bpm));
        ui_->author_label_->setFixedWidth(150);
    }
    ui_->play_btn_->SetMaterial(material_);
}

// Static, so the size of a row can be known without creating one.
QSize MaterialDataItem::RowSize(bool is_beat_layout) {
    return QSize(is_beat_layout ? kBeatRowWidth : kFlowRowWidth, kRowHeight);
}

QSize MaterialDataItem::sizeHint() const { return RowSize(is_beat_layout_); }

MaterialItemBtn* MaterialDataItem::button() const { return ui_->play_btn_; }

MaterialItemProgress* MaterialDataItem::progress() const { return ui_->progress_; }

QString MaterialDataItem::ImportFilePath() const {
    return material_ != nullptr ? MaterialFiles::MainFilePath(*material_) : QString();
}

// Sets bar and button together, so they cannot disagree about playback.
void MaterialDataItem::SetPlaying(bool playing) {
    ui_->progress_->SetPlaying(playing);
    ui_->play_btn_->SetState(playing ? MaterialItemBtn::kPlaying : MaterialItemBtn::kReady);
}

void MaterialDataItem::SetProgress(int position, int duration) {
    // The casts make this a float division: position 30 of 120 gives 0.25, where integers would
    // give 0.
    ui_->progress_->SetRatio(static_cast<float>(position) / static_cast<float>(duration));
}

void MaterialDataItem::SetSelected(bool selected) {
    selected_ = selected;
    UpdateStyle();
}

QString MaterialDataItem::BodyColor() const {
    // Selection wins over hover, so a selected row keeps its colour under the mouse.
    return selected_ ? QStringLiteral("#131518") : hovered_ ? QStringLiteral("#282C30") : QStringLiteral("#222629");
}

void MaterialDataItem::UpdateStyle() {
    ui_->play_btn_->SetHighlight(selected_ || hovered_);
    update();
}

void MaterialDataItem::paintEvent(QPaintEvent*) {
    // Painted here rather than by style sheets: a list holds hundreds of rows.
    QPainter painter(this);
    // Leaves the lowest pixel line free for the separator drawn next.
    painter.fillRect(QRect(0, 0, width(), kRowHeight - 1), QColor(BodyColor()));
    painter.fillRect(QRect(0, kRowHeight - 1, width(), 1), kSeparator);
}

void MaterialDataItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    UpdateStyle();
}

void MaterialDataItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    UpdateStyle();
}

// Runs for every mouse button, so a right press selects the row too. Only a left press leaves a
// position behind; a null position tells mouseMoveEvent() that no drag may start.
void MaterialDataItem::Press(Qt::MouseButton button, const QPointF& position) {
    emit SelectChanged(this);
    press_position_ = QPointF();
    if (button == Qt::LeftButton) {
        press_position_ = position;
    }
    // Remembered for the moves that follow, which then need not look at the files again.
    downloaded_ = material_ != nullptr && MaterialItemBtn::IsDownloaded(*material_);
    // Otherwise a file removed from the data folder leaves a play sign that
    // plays nothing, and the material could not be fetched again.
    if (material_ != nullptr) {
        ui_->play_btn_->FollowFiles(downloaded_);
    }
}

// Sees the presses on the play button and the progress bar before they do. The position is mapped
// to the row's coordinates, as mouseMoveEvent() compares it with positions in the row. The event
// is not consumed, so the child still handles it.
bool MaterialDataItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* child = static_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        Press(mouse->button(), child->mapTo(this, mouse->position()));
    }
    return QWidget::eventFilter(watched, event);
}

void MaterialDataItem::mousePressEvent(QMouseEvent* event) {
    // The base handler ignores the event, so it has to run before the accept below, not after it.
    QWidget::mousePressEvent(event);
    // Taken, so the moves of a drag come to the row and not to the list.
    event->accept();
    Press(event->button(), event->position());
}

void MaterialDataItem::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // Double clicks up to and including the button cell's right edge are left out, so quick clicks
    // on the play button import nothing.
    if (material_ == nullptr || event->position().x() <= kButtonCellRight) {
        return;
    }
    // Looks at the files afresh; only a material found on disk is sent on, otherwise a toast asks
    // for the download first.
    if (MaterialItemBtn::IsDownloaded(*material_)) {
        emit Singleton<TrackModuleService>::Instance()->SnMaterialImportMidiOrAudio(
            QUrl::fromLocalFile(ImportFilePath()).toLocalFile(), material_->type, material_->title, material_->bpm);
    } else {
        Singleton<QvToast>::Instance()->Show(kToastError, tr("请先下载此素材"));
    }
}

void MaterialDataItem::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!downloaded_ || press_position_.isNull()) {
        return;
    }
    const QRect bar(ui_->progress_->mapTo(this, QPoint(0, 0)), ui_->progress_->size());
    // Judged by where the press began, not by where the mouse is now: a move that started on the
    // bar belongs to the bar, even after it leaves it.
    if (bar.contains(press_position_.toPoint())) {
        return;
    }
    const QPoint moved = event->position().toPoint() - press_position_.toPoint();
    // The distance is the sum of both axes. With a start distance of 10, a move by (6, 4) is still
    // a click and one by (6, 5) starts the drag.
    if (moved.manhattanLength() <= QApplication::startDragDistance()) {
        return;
    }
    // Cleared before the drag starts, so later moves cannot start a second one without a new
    // press.
    press_position_ = QPointF();
    StartDrag(event->position().toPoint());
}

// Needs a material; mouseMoveEvent() sees to that, since downloaded_ is true only when there is
// one.
void MaterialDataItem::StartDrag(const QPoint& at) {
    auto* drag = new QDrag(this);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp on scaled screens: at ratio 1.5 a row 400 wide needs
    // 600 pixels.
    QPixmap image(qRound(width() * ratio), qRound(height() * ratio));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter painter(&image);
        painter.setOpacity(0.5);
        painter.drawPixmap(0, 0, grab());
    }
    drag->setPixmap(image);
    // Keeps the picture under the cursor at the point where the row was grabbed.
    drag->setHotSpot(at);
    auto* mime = new QMimeData();
    mime->setUrls({QUrl::fromLocalFile(ImportFilePath())});
    // These are object properties and not MIME formats, so another program receives only the
    // file's URL.
    mime->setProperty("bpm", QVariant(material_->bpm));
    mime->setProperty("type", material_->type);
    mime->setProperty("title", material_->title);
    drag->setMimeData(mime);
    // Returns only after the drop or a cancel. Qt deletes the drag object, and the drag owns its
    // MIME data.
    drag->exec(Qt::CopyAction);
}

}  // namespace quorvel
