/*
 * Draws one note of a piano roll and turns the pointer's presses, moves and releases into edits of
 * it. Geometry and texts come from getters that prefer the edit copy while one is open, so a drag
 * shows before it is committed. A press records its starting state on the selected items, the
 * moves settle on one drag mode and work through the mover or resizer, and the release asks the
 * controller to commit. UpdatePosition turns ticks and pitch into a scene place, then settles
 * whether the item paints itself or leaves its bar to the scene.
 */
#include "view/piano/sing_note_item.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>
#include <cmath>

#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/menu_edit_obj.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/note_edit_commands.h"
#include "view/piano/piano_state.h"
#include "view/piano/scene_bar_index.h"
#include "view/piano/text_edit_item.h"
#include "view/piano/tone_edit_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"

namespace quorvel {
namespace {

constexpr double kPinyinGap = 10.0;
constexpr double kToneAbovePinyin = 25.0;
constexpr double kHoverTextRise = 10.0;
const QColor kBreathRed("#FF3A3A");

// Track colours are strings in the model; a roll paints thousands of notes of
// one track, so the last parse is kept.
QColor TrackColour(const std::shared_ptr<SingTrack>& track) {
    static QString last_name;
    static QColor last_colour;
    const QString name = track ? track->color() : QString();
    // The validity test matters on the first call without a track: the empty name equals the
    // initial last_name, so comparing names alone would return a colour never set.
    if (name != last_name || !last_colour.isValid()) {
        last_name = name;
        last_colour = QColor::fromString(name);
        if (!last_colour.isValid()) {
            // The fallback is kept under the name that failed to parse, so a bad name costs one
            // parse and not one per note.
            last_colour = QColor("#EC8E59");
        }
    }
    return last_colour;
}

// Layouts are prepared with this font and PaintLyric draws with it too; drawn with another font, a
// QStaticText would have to be laid out again.
const QFont& LyricFont() {
    static const QFont font = [] {
        QFont f;
        f.setPixelSize(12);
        return f;
    }();
    return font;
}

// Lyrics repeat across a roll ("啦" thousands of times): each text is laid out
// once for every note that shows it. GUI thread only.
const QStaticText& LaidOutLyric(const QString& lyric) {
    static QHash<QString, QStaticText> layouts;
    constexpr qsizetype kMostLayouts = 4096;
    auto found = layouts.constFind(lyric);
    if (found != layouts.constEnd()) {
        return *found;
    }
    // The table is emptied as a whole at 4096 texts. Both this and an insert can invalidate
    // references handed out earlier, so a caller must finish with its reference before asking for
    // the next lyric.
    if (layouts.size() >= kMostLayouts) {
        layouts.clear();
    }
    QStaticText text(lyric);
    // Left to guess the format, Qt would render a lyric that looks like markup as rich text.
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), LyricFont());
    return *layouts.insert(lyric, text);
}

// The lyric sits centred on the note's row, at the height of its editor.
double LyricLabelTop(double row_height) { return row_height * 0.5 - EditWordManager::kEditorHeight * 0.5; }

}  // namespace

SingNoteItem::SingNoteItem(PianoState* controller, std::shared_ptr<Note> note)
    : controller_(controller), note_(std::move(note)), mover_(controller), resizer_(controller) {
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setAcceptHoverEvents(true);
    // An item born during lyric entry needs its labels at once. Their places and the lyric label's
    // visibility are provisional here, as lyric_shown_ is still false and the item has no position
    // until UpdatePosition runs.
    if (LyricEntry()->IsEditMode()) {
        MakeLabels();
    }
}

SingNoteItem::~SingNoteItem() = default;

// Makes all the labels in one go, so a lyric label that exists means the pinyin label does too,
// and the lyric pointer alone serves as the "done" mark. As child items they are deleted with this
// item.
void SingNoteItem::MakeLabels() const {
    if (lyric_label_ != nullptr) {
        return;
    }
    // The labels are the item's children, part of what it is even to a const user.
    auto* self = const_cast<SingNoteItem*>(this);
    lyric_label_ = new TextEditItem(true, self);
    lyric_label_->setText(EditLyric());
    lyric_label_->setVisible(lyric_shown_);
    lyric_label_->setPos(0, LyricLabelTop(RowHeight()));
    pinyin_label_ = new TextEditItem(false, self);
    pinyin_label_->setText(EditPinyin());
    const bool entry = LyricEntry()->IsEditMode();
    pinyin_label_->setVisible(entry);
    const std::shared_ptr<SingTrack> track = controller_->CurrentTrack();
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    // Only notes of a rap pattern on a rap track get a tone picker, decided once when the labels
    // are made. Elsewhere tone_picker_ stays null, so each use has to check it.
    if (track && track->is_rap_track() && pattern && pattern->rap_type() != SingPattern::kNotRap) {
        tone_picker_ = new ToneEditItem(self);
        tone_picker_->SetTone(EditTone());
        tone_picker_->setVisible(entry);
    }
    self->PlaceEntryLabels();
}

TextEditItem* SingNoteItem::lyric_label() const {
    MakeLabels();
    return lyric_label_;
}

TextEditItem* SingNoteItem::pinyin_label() const {
    MakeLabels();
    return pinyin_label_;
}

ToneEditItem* SingNoteItem::tone_picker() const {
    MakeLabels();
    return tone_picker_;
}

NoteEditHost* SingNoteItem::host() const { return controller_; }

double SingNoteItem::TickPixels() const { return controller_->x_axis()->UnitPixels(); }

double SingNoteItem::RowHeight() const { return controller_->y_axis()->UnitPixels(); }

// Note starts count from the pattern's beginning; adding this offset gives the tick on the scene's
// axis. Without a pattern it is 0.
int SingNoteItem::RealPos() const {
    return controller_->HasPattern() ? controller_->CurrentPattern()->real_pos() : 0;
}

// The Edit getters are the single switch between the open copy and the stored note. Zones, texts
// and placement built on them follow a drag with no further work.
int SingNoteItem::EditStart() const { return editing_ ? copy_.start : note_->start(); }
int SingNoteItem::EditLength() const { return editing_ ? copy_.length : note_->width(); }
int SingNoteItem::EditPitch() const {
    // In rhythm rap a note sits on its base pitch whatever the copy's key says; mouseMoveEvent
    // likewise keeps the pitch change at 0 there.
    if (controller_->IsRhythmRap()) {
        return note_->rap_base_pitch();
    }
    return editing_ ? copy_.key : note_->key_index();
}
QString SingNoteItem::EditLyric() const { return editing_ ? copy_.lyric : note_->GetLyric(); }
QString SingNoteItem::EditPinyin() const { return editing_ ? copy_.pronunciation : note_->pronouncing(); }
int SingNoteItem::EditConsonantLen() const { return editing_ ? copy_.consonant_len : note_->ConsonantLen(); }
int SingNoteItem::EditSpLen() const { return editing_ ? copy_.breath_len : note_->SpLen(); }
int SingNoteItem::EditTone() const { return editing_ ? copy_.tone : note_->tone(); }

bool SingNoteItem::IsActive() const { return controller_->active_note() == note_; }

void SingNoteItem::BeginEdit() {
    // A second call must not take a fresh copy, or changes already made in the open one would be
    // lost.
    if (editing_) {
        return;
    }
    copy_ = EditCopyOf(*note_);
    // The copy never begins before the pattern's start, the same floor a move drag applies.
    copy_.start = std::max(copy_.start, 0);
    editing_ = true;
    UpdateTexts();
}

void SingNoteItem::CommitEdit(bool set_text, QUndoCommand* parent) {
    if (!editing_) {
        return;
    }
    // The commands are built from the copy before editing_ is cleared. UpdateTexts comes after, so
    // the labels then read the note again. Without an open copy the call does nothing.
    AddNoteEditCommands(controller_, note_, copy_, set_text, parent);
    editing_ = false;
    UpdateTexts();
}

void SingNoteItem::UpdatePosition() {
    // Recorded before SyncPaintedByScene below, which refreshes the geometry again if it takes the
    // bar back and finds the item not placed.
    placed_at_ = controller_->placement();
    const double w = TickPixels();
    const double h = RowHeight();
    const SceneBar bar{EditStart() + RealPos(), EditLength(), EditPitch()};
    const bool moved = !(bar == scene_bar_);
    scene_bar_ = bar;
    // Row 127 is at the top. With 20-pixel rows pitch 60 lands at y = (127 - 60) * 20 = 1340; at
    // 0.1 pixels a tick, start 2400 lands at x = 240.
    setPos(bar.start * w, (127 - bar.pitch) * h);
    // At 0.1 pixels a tick a note of 240 ticks is 24 pixels wide and shows its lyric; at 0.05 it
    // is 12, under the minimum of 18, and hides it unless lyric entry is on.
    lyric_shown_ = bar.length * w >= kLyricMinWidth || LyricEntry()->IsEditMode();
    SyncPaintedByScene(moved);
    if (lyric_label_ == nullptr) {
        return;
    }
    lyric_label_->setPos(0, LyricLabelTop(h));
    if (lyric_label_->isVisible() != lyric_shown_) {
        lyric_label_->setVisible(lyric_shown_);
    }
    PlaceEntryLabels();
}

void SingNoteItem::PlaceEntryLabels() {
    if (pinyin_label_ == nullptr || !pinyin_label_->isVisible()) {
        return;  // placed when lyric entry shows it
    }
    const double above = -(EditWordManager::kEditorHeight + kPinyinGap);
    // With a tone picker the labels need 25 pixels more room above, so the test below counts it in
    // and both labels change sides together.
    const double tone_rise = tone_picker_ != nullptr ? kToneAbovePinyin : 0.0;
    // A note in the roll's top rows has no room above it in view: its labels go
    // below it there, so the highest note's pinyin is read, not cut at the edge.
    const bool below = y() + above - tone_rise < controller_->VisibleRollTop();
    // On a 20-pixel row, labels placed below put the pinyin at y = 30 and the tone picker at 55:
    // the picker is the farther one on either side.
    const double pinyin_y = below ? RowHeight() + kPinyinGap : above;
    pinyin_label_->setPos(0, pinyin_y);
    if (tone_picker_ != nullptr) {
        tone_picker_->setPos(0, below ? pinyin_y + kToneAbovePinyin : pinyin_y - kToneAbovePinyin);
    }
}

void SingNoteItem::RefreshGeometry() {
    prepareGeometryChange();
    UpdatePosition();
}

bool SingNoteItem::IsPlaced() const { return placed_at_ == controller_->placement(); }

void SingNoteItem::UpdateTexts() {
    // Checking the lyric label covers the pinyin label too, since MakeLabels creates both.
    if (lyric_label_ != nullptr) {
        lyric_label_->setText(EditLyric());
        pinyin_label_->setText(EditPinyin());
    }
    if (tone_picker_ != nullptr) {
        tone_picker_->SetTone(EditTone());
        tone_picker_->update();
    }
    // The scene draws this bar, and an update of an item without contents would not repaint it, so
    // the whole scene is asked.
    if (painted_by_scene_ && scene() != nullptr) {
        scene()->update();
    } else {
        update();
    }
}

// Switching off makes no labels and just hides those already there. The lyric label does not
// follow `on`: UpdatePosition reads the entry mode for it, so that mode has to be switched before
// this call.
void SingNoteItem::ShowEntryLabels(bool on) {
    if (on) {
        MakeLabels();
    }
    if (pinyin_label_ != nullptr) {
        // Visibility comes before UpdatePosition, because PlaceEntryLabels skips a hidden pinyin
        // label.
        pinyin_label_->setVisible(on);
    }
    if (tone_picker_ != nullptr) {
        tone_picker_->setVisible(on);
    }
    UpdateTexts();
    UpdatePosition();
}

// Item x = 0 is the note's start, so the consonant and breath zones lie at negative x and the body
// runs right from 0.
QRectF SingNoteItem::BodyRect() const { return QRectF(0, 0, EditLength() * TickPixels(), RowHeight()); }

QRectF SingNoteItem::ConsonantRect() const {
    const int c = EditConsonantLen();
    if (c == 0 || !(controller_->is_phoneme_mode() || IsActive())) {
        return QRectF();
    }
    const double x = c * TickPixels();
    // A consonant of 60 ticks at 0.2 pixels a tick covers x from -12 to 0, ending where the body
    // begins.
    return QRectF(-x, 0, std::abs(x), RowHeight());
}

QRectF SingNoteItem::ConsonantKnobRect() const {
    const int c = EditConsonantLen();
    if (c == 0 || !controller_->is_phoneme_mode()) {
        return QRectF();
    }
    // The knob is 8 pixels square, centred on the consonant's left edge. Its bottom at y = -8
    // meets the top of the stem, which reaches 8 pixels past the row at both ends.
    return QRectF(-c * TickPixels() - 4, -16, 8, 8);
}

QRectF SingNoteItem::ConsonantStemRect() const {
    const int c = EditConsonantLen();
    if (c == 0 || !controller_->is_phoneme_mode()) {
        return QRectF();
    }
    return QRectF(-c * TickPixels() - 1, -8, 2, RowHeight() + 16);
}

QRectF SingNoteItem::BreathMarkRect() const {
    // Whether there is a mark depends on the stored note, while its place follows the copy, so
    // dragging a breath down to zero keeps the mark until the commit.
    if (note_->SpLen() <= 0) {
        return QRectF();
    }
    // The 14-pixel mark is centred on the breath's start when the note is active and on the note's
    // start otherwise. A breath of 40 ticks at 0.5 pixels a tick puts it at x -27 to -13, centred
    // on -20.
    const double x = IsActive() ? -7 - EditSpLen() * TickPixels() : -7;
    return QRectF(x, -16, 14, 16);
}

QRectF SingNoteItem::BreathHandleRect() const {
    const int b = EditSpLen();
    if (b == 0 || !IsActive()) {
        return QRectF();
    }
    // A 4-pixel strip around the breath's left edge, reaching 10 pixels below the row like the red
    // line PaintActiveHandles draws there.
    return QRectF(-b * TickPixels() - 2, 0, 4, RowHeight() + 10);
}

QRectF SingNoteItem::BreathRect() const {
    const int b = EditSpLen();
    if (b == 0 || !IsActive()) {
        return QRectF();
    }
    // The breath is measured back from the note's start, not from the consonant's, so the two
    // rectangles overlap when both exist.
    const double x = b * TickPixels();
    return QRectF(-x, 0, std::abs(x), RowHeight());
}

QRectF SingNoteItem::boundingRect() const {
    QRectF bounds = BodyRect();
    // Qt repaints just what the bounds cover, so anything paint draws outside the body must be
    // counted here. A new zone belongs in this list and in the one in shape().
    for (const QRectF& zone : {ConsonantRect(), ConsonantKnobRect(), ConsonantStemRect(), BreathMarkRect(),
                               BreathHandleRect(), BreathRect()}) {
        if (!zone.isEmpty()) {
            bounds |= zone;
        }
    }
    // The message's box spans y -22 to -8, around the text baseline at -10 that paint uses.
    if (!hover_text_.isEmpty()) {
        // The validity message above the note is drawn by the item too.
        bounds |= QRectF(0, -kHoverTextRise - 12, 120, 14);
    }
    return bounds;
}

QPainterPath SingNoteItem::shape() const {
    // Every zone grabs the pointer; the hover message above the note does not.
    QPainterPath path;
    path.addRect(BodyRect());
    for (const QRectF& zone : {ConsonantRect(), ConsonantKnobRect(), ConsonantStemRect(), BreathMarkRect(),
                               BreathHandleRect(), BreathRect()}) {
        if (!zone.isEmpty()) {
            path.addRect(zone);
        }
    }
    return path;
}

QString SingNoteItem::ValidityMessage(int validate_state) {
    switch (validate_state) {
    case 0:
        return QCoreApplication::translate("quorvel::SingNoteItem", "不支持的长度");
    case 1:
        return QCoreApplication::translate("quorvel::SingNoteItem", "置于分片范围外");
    case 2:
        return QCoreApplication::translate("quorvel::SingNoteItem", "存在交叠");
    case 3:
        return QCoreApplication::translate("quorvel::SingNoteItem", "不支持的音高");
    // An empty result means no message: the bounds, paint and IsPlainBar all test for it.
    default:
        return QString();
    }
}

bool SingNoteItem::IsPlainBar() const {
    // At 0.1 pixels a tick a note of 20 ticks is 2 pixels wide and plain, one of 40 ticks is 4 and
    // is not. The other conditions rule out states that draw more than the body. Selection is not
    // among them: a selected slim note is still plain, but paints itself.
    return BodyRect().width() < kSlimWidth && hover_text_.isEmpty() && !IsActive() && !controller_->is_phoneme_mode();
}

QColor SingNoteItem::PlainBarColour() const {
    QColor fill = isSelected() ? QColor("#E9E9E9") : TrackColour(controller_->CurrentTrack());
    if (!note_->IsValid()) {
        fill.setAlphaF(0.3f);
    }
    return fill;
}

void SingNoteItem::SyncPaintedByScene(bool moved) {
    // A selected bar rises above the others (its z value), so it paints itself;
    // so do labels in lyric entry, which lie over the bar.
    const bool by_scene = IsPlainBar() && !isSelected() && !LyricEntry()->IsEditMode();
    const bool changed = by_scene != painted_by_scene_;
    // The new state is stored before anything else runs, so when the refresh at the end comes back
    // through UpdatePosition it finds no change and the recursion stops there.
    if (changed) {
        painted_by_scene_ = by_scene;
        // With this flag Qt no longer calls paint for the item, so the bar must be in the scene's
        // pass from now on, or it would vanish.
        setFlag(QGraphicsItem::ItemHasNoContents, by_scene);
        controller_->NotePaintsItself(this, !by_scene);
    }
    // The scene's bars are kept in ticks: a zoom leaves them as they are.
    if (changed || (by_scene && moved)) {
        controller_->scene_bars()->MarkStale();
    }
    // An item without contents asks for no repaint of its own place, moved or
    // not: the scene repaints (once per turn of the event loop however many ask).
    if ((changed || by_scene) && scene() != nullptr) {
        scene()->update();
    } else if (changed) {
        update();
    }
    // A bar the scene filled may still wait where an older zoom left it; now
    // painting itself, it must stand where it shows.
    if (changed && !by_scene && !IsPlaced()) {
        RefreshGeometry();
    }
}

void SingNoteItem::PaintSceneBars(QPainter* painter, const QRectF& exposed, const PianoState& controller) {
    // One colour is enough for the pass, because selected bars, which have another colour, are
    // never handed to the scene.
    controller.scene_bars()->Paint(painter, exposed, controller, TrackColour(controller.CurrentTrack()));
}

void SingNoteItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF body = BodyRect();
    // Slim bars that still paint themselves arrive here, such as selected ones or those shown
    // during lyric entry.
    if (IsPlainBar()) {
        // Zoomed far out an outline would cover the bar: a plain fill is what shows.
        painter->fillRect(body, PlainBarColour());
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (isSelected()) {
        painter->setPen(QPen(QColor("#E9E9E9"), 2));
    } else {
        QColor outline("#5B5D60");
        outline.setAlphaF(0.8f);
        painter->setPen(QPen(outline, 0.5));
    }
    QColor fill = TrackColour(controller_->CurrentTrack());
    const bool valid = note_->IsValid();
    if (!valid) {
        fill.setAlphaF(0.3f);
    }
    painter->setBrush(fill);
    painter->drawRect(BodyRect());
    PaintLyric(painter);

    // An invalid note shows its faded bar, its lyric and perhaps the hover message, then stops: no
    // consonant, breath or handles are drawn for it.
    if (!valid) {
        if (!hover_text_.isEmpty()) {
            QFont font;
            font.setPixelSize(10);
            painter->save();
            painter->setFont(font);
            painter->setOpacity(0.85);
            painter->setPen(Qt::white);
            painter->drawText(QPointF(0, -kHoverTextRise), hover_text_);
            painter->restore();
        }
        return;
    }
    // PaintActiveHandles draws the breath mark itself, so returning here keeps it from being
    // painted twice.
    if (IsActive()) {
        PaintActiveHandles(painter);
        return;
    }
    if (controller_->is_phoneme_mode() && EditConsonantLen() != 0) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->setOpacity(0.36);
        painter->drawRect(ConsonantRect());
        painter->setOpacity(0.86);
        painter->drawRect(ConsonantStemRect());
        painter->drawEllipse(ConsonantKnobRect());
        painter->restore();
    }
    if (note_->SpLen() > 0) {
        PaintBreathMark(painter);
    }
}

void SingNoteItem::PaintLyric(QPainter* painter) const {
    // While lyric entry is on the label draws itself as an input box.
    if (!lyric_shown_ || LyricEntry()->IsEditMode()) {
        return;
    }
    const QStaticText& lyric_text = LaidOutLyric(EditLyric());
    const QRectF body = BodyRect();
    const double text_height = lyric_text.size().height();
    painter->save();
    // A lyric longer than its note is cut at the body's edge and does not run over the next note.
    painter->setClipRect(body);
    painter->setFont(LyricFont());
    painter->setPen(Qt::white);
    // A 15-pixel text on a 20-pixel row starts at y = 2.5, leaving equal space above and below.
    painter->drawStaticText(QPointF(3, (body.height() - text_height) * 0.5), lyric_text);
    painter->restore();
}

void SingNoteItem::PaintBreathMark(QPainter* painter) const {
    const QRectF r = BreathMarkRect();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(kBreathRed);
    // A flag pointing down: the sides stop 5 pixels above the bottom and meet in a tip at y = 0,
    // on the row's top edge. The letter's box ends 4 pixels higher to stay clear of the tip.
    const QPointF points[] = {r.topLeft(), r.topRight(), QPointF(r.right(), r.bottom() - 5),
                              QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.bottom() - 5)};
    painter->drawPolygon(points, 5);
    QFont font;
    font.setPointSize(10);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(QRectF(r.x(), r.y(), r.width(), r.height() - 4), Qt::AlignCenter, QStringLiteral("V"));
    painter->restore();
}

void SingNoteItem::PaintActiveHandles(QPainter* painter) const {
    const double h = RowHeight();
    painter->save();
    if (note_->SpLen() > 0) {
        PaintBreathMark(painter);
    }
    const QRectF breath = BreathRect();
    const QRectF consonant = ConsonantRect();
    painter->setPen(Qt::NoPen);
    painter->setOpacity(0.6);
    painter->setBrush(QColor("#F1E9F6"));
    painter->drawRect(breath);
    painter->setOpacity(1.0);
    QColor white_fill(Qt::white);
    white_fill.setAlphaF(0.36f);
    painter->setBrush(white_fill);
    painter->drawRect(consonant);
    QColor edge(Qt::white);
    edge.setAlphaF(0.86f);
    QPen edge_pen(edge, 1);
    painter->setPen(edge_pen);
    painter->setBrush(Qt::NoBrush);
    if (!consonant.isEmpty()) {
        painter->drawLine(consonant.topLeft(), consonant.topRight());
        painter->drawLine(consonant.bottomLeft(), consonant.bottomRight());
        // Qt counts dashes in pen widths, so at the width of 1.5 set next the dashes and gaps are
        // 4.5 pixels long.
        edge_pen.setDashPattern({3, 3});
        edge_pen.setWidthF(1.5);
        painter->setPen(edge_pen);
        painter->drawLine(QPointF(consonant.left(), -10), QPointF(consonant.left(), h + 10));
    }
    if (!breath.isEmpty()) {
        // The red lines stop where the consonant begins. With the breath's left edge at -30 and
        // the consonant's at -10 they run from -30 to -10; without a consonant they run to the
        // note's start.
        const double to = consonant.isEmpty() ? 0.0 : consonant.left();
        painter->setPen(QPen(kBreathRed, 1));
        painter->drawLine(QPointF(breath.left(), 0), QPointF(to, 0));
        painter->drawLine(QPointF(breath.left(), h), QPointF(to, h));
        painter->setPen(QPen(kBreathRed, 1.5));
        painter->drawLine(QPointF(breath.left(), 0), QPointF(breath.left(), h + 10));
    }
    painter->restore();
}

void SingNoteItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
    QGraphicsItem::hoverEnterEvent(event);
    if (note_->IsValid()) {
        return;
    }
    // Must come before the text is set: the message enlarges the bounding rectangle, and Qt has to
    // hear of that first.
    prepareGeometryChange();
    hover_text_ = ValidityMessage(note_->validate_state());
    // A message ends the plain-bar state, so a slim note takes its painting back from the scene;
    // leaving the note may hand it over again.
    SyncPaintedByScene();
    controller_->RepaintViewport();
}

void SingNoteItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
    QGraphicsItem::hoverLeaveEvent(event);
    if (!hover_text_.isEmpty()) {
        prepareGeometryChange();
        hover_text_.clear();
        SyncPaintedByScene();
    }
    controller_->RepaintViewport();
}

void SingNoteItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    const QPointF p = event->pos();
    if (IsActive()) {
        if (BreathMarkRect().contains(p) || BreathHandleRect().contains(p)) {
            setCursor(Qt::SizeHorCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    const QRectF consonant = ConsonantRect();
    // Tested before the edges, since the mark on an inactive note spans x -7 to 7 and covers the
    // start's grab range. The arrow shows that a press here activates the note, as a breath can be
    // dragged only on an active one.
    if (BreathMarkRect().contains(p)) {
        setCursor(Qt::ArrowCursor);
    } else if (std::abs(p.x()) < kEdgeGrab || std::abs(p.x() - EditLength() * TickPixels()) < kEdgeGrab ||
               (!consonant.isEmpty() && std::abs(p.x() - consonant.x()) < kEdgeGrab)) {
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
}

void SingNoteItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (Transport()->IsEditingBlocked()) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (IsLeftDragAlongside(event)) {
            return;
        }
        if (!isSelected() && scene() != nullptr) {
            scene()->clearSelection();
            setSelected(true);
        }
        // Returning without the base handler keeps the event accepted; the base would ignore a
        // right press. The item thus receives the release, which opens the menu.
        return;
    }
    // Qt updates the selection in here, so it must run before the selected items are read below.
    QGraphicsItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const int tool = Singleton<MenuEditObj>::Instance()->LastTool(kNoteObject);
        if (tool == kEraserTool) {
            // Queued: the deletion takes this item, which the scene still holds now.
            QMetaObject::invokeMethod(Singleton<QvClipBoard>::Instance(), &QvClipBoard::Delete, Qt::QueuedConnection);
            return;
        }
        if (tool == kCutTool) {
            // The cut goes where the press is, not to the grid line before it. The
            // mode is set first: the split may take this item away.
            drag_mode_ = kDragCut;
            Transport()->SetPlayPosition(controller_->x_axis()->SceneXToSeconds(event->scenePos().x()), false);
            Singleton<QvClipBoard>::Instance()->Split();
            return;
        }
        // Each selected item keeps its own starting state, since a move or resize changes them all
        // and a cancel has to restore each one.
        for (NoteEditTarget* target : controller_->SelectedNoteItems()) {
            static_cast<SingNoteItem*>(target)->StartPress(event->scenePos());
        }
        if (drag_mode_ == kDragNone) {
            // Qt selects on press only without Ctrl; the pressed note drags anyway.
            StartPress(event->scenePos());
        }
        const QPointF p = event->pos();
        if (BreathMarkRect().contains(p) || BreathHandleRect().contains(p)) {
            // Activation comes before RefreshGeometry because the breath and consonant zones, and
            // with them the bounds, depend on it.
            controller_->set_active_note(note_);
        } else {
            controller_->set_active_note(nullptr);
        }
        controller_->RepaintScene();
        RefreshGeometry();
    }
    // Presses on the zones outside the body stay silent, and the eraser and cut tools have
    // returned before this.
    if (BodyRect().contains(event->pos())) {
        Singleton<AudioBridge>::Instance()->PreviewPianoKey(note_->key_index());
    }
}

bool SingNoteItem::IsLeftDragAlongside(const QGraphicsSceneMouseEvent* event) const {
    // A cut or cancelled press counts as well, so a right click cannot clear that mode before the
    // left button is released.
    return (event->buttons() & Qt::LeftButton) && drag_mode_ != kDragNone;
}

void SingNoteItem::StartPress(const QPointF& scene_pos) {
    drag_mode_ = kDragPressed;
    press_start_ = EditStart();
    // Kept in scene coordinates, because the item itself may move under the pointer during the
    // drag.
    press_pos_ = scene_pos;
    press_editing_ = editing_;
    press_copy_ = copy_;
}

void SingNoteItem::CancelDrag(bool holds_mouse) {
    drag_mode_ = holds_mouse ? kDragCancelled : kDragNone;
    // The flag and the copy go back together: a note not being edited before the press shows its
    // stored values again, one with an open copy gets that copy back. StartPress must have run for
    // this press, or an older state would return.
    editing_ = press_editing_;
    copy_ = press_copy_;
    UpdateTexts();
    RefreshGeometry();
}

int SingNoteItem::DecideDrag(const QGraphicsSceneMouseEvent* event) const {
    const QPointF p = mapFromScene(press_pos_);
    const bool breath_grab = BreathMarkRect().contains(p) || BreathHandleRect().contains(p);
    const QRectF consonant = ConsonantRect();
    const bool consonant_grab = (!consonant.isEmpty() && std::abs(p.x() - consonant.x()) < kEdgeGrab) ||
                                ConsonantKnobRect().contains(p);
    // Breath and consonant grabs start at the first move, without waiting for any distance, and
    // win over the edges they may overlap.
    if (IsActive() && breath_grab) {
        return kDragBreath;
    }
    if (controller_->is_phoneme_mode() && EditConsonantLen() != 0 && consonant_grab) {
        return kDragConsonant;
    }
    const QPointF moved = event->scenePos() - press_pos_;
    // Half of Qt's drag distance, as the sum of both axes. With a distance of 10 a move of 3 + 2 =
    // 5 is still a press and 3 + 3 = 6 is a drag.
    if (std::abs(moved.x()) + std::abs(moved.y()) <= QApplication::startDragDistance() * 0.5) {
        return kDragPressed;
    }
    // The start wins where both edges are in reach: on a 6-pixel body a press at x = 3 is within 4
    // of either and resizes the start.
    if (std::abs(p.x()) < kEdgeGrab) {
        return kDragResizeStart;
    }
    if (std::abs(p.x() - EditLength() * TickPixels()) < kEdgeGrab) {
        return kDragResizeEnd;
    }
    return kDragMove;
}

void SingNoteItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (Transport()->IsEditingBlocked()) {
        return;
    }
    // Asked again on each move until it names a drag; after that the mode holds until the release
    // or a cancel.
    if (drag_mode_ == kDragPressed && !controller_->SelectedNoteItems().isEmpty()) {
        drag_mode_ = DecideDrag(event);
    }
    switch (drag_mode_) {
    case kDragResizeStart:
    case kDragResizeEnd:
        if (drag_mode_ == kDragResizeStart) {
            resizer_.DragStart(event, this);
        } else {
            resizer_.DragEnd(event, this);
        }
        // A start or end resize can change every selected note, while the consonant and breath
        // drags below refresh this item alone.
        for (NoteEditTarget* item : controller_->SelectedNoteItems()) {
            static_cast<SingNoteItem*>(item)->RefreshGeometry();
        }
        break;
    case kDragConsonant:
    case kDragBreath:
        if (drag_mode_ == kDragConsonant) {
            resizer_.DragConsonant(event, this);
        } else {
            resizer_.DragBreath(event, this);
        }
        RefreshGeometry();
        break;
    case kDragMove: {
        const double w = TickPixels();
        const int dt0 = static_cast<int>(event->scenePos().x() / w) - static_cast<int>(press_pos_.x() / w);
        const int real_pos = RealPos();
        // Snapping works on the scene's ticks, so the pattern's offset is added first and taken
        // off after. With offset 1920, start 240 and dt0 70 the tick is 2230; if it snaps to 2280,
        // snapped is 360 and dt is 120.
        const int snapped = std::max(controller_->x_axis()->SnapTick(dt0 + real_pos + note_->start(), false) - real_pos, 0);
        // Measured from the stored start, not from the copy, so dt is the whole shift since the
        // press and does not build up from move to move.
        const int dt = snapped - note_->start();
        // The inverse of the row formula in UpdatePosition: y = 1350 on 20-pixel rows gives 128 -
        // 67.5 = 60.5, cut to pitch 60, whose row spans 1340 to 1360.
        const int dp = controller_->IsRhythmRap()
                           ? 0
                           : static_cast<int>(128 - event->scenePos().y() / RowHeight()) - note_->key_index();
        mover_.MoveSelected(dt, dp, true);
        break;
    }
    default:
        break;
    }
    if (drag_mode_ != kDragNone) {
        controller_->RepaintScene();
    }
}

void SingNoteItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (Transport()->IsEditingBlocked()) {
        return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && IsLeftDragAlongside(event)) {
        return;  // the left button's drag ends with its own release
    }
    // Saved because the loop below clears the mode on this item too.
    const int mode = drag_mode_;
    // Every selected item took part in the press, also those a consonant or
    // breath drag deselected since: none keeps a stale mode.
    for (SingNoteItem* item : controller_->items()) {
        item->drag_mode_ = kDragNone;
    }
    drag_mode_ = kDragNone;
    if (event->button() == Qt::RightButton) {
        controller_->ShowNoteMenu(this);
        return;
    }
    if (mode == kDragCut || mode == kDragCancelled) {
        return;  // the playhead stays where the cut went, off the grid; a cancel is no click
    }
    // Relies on the order of NoteDragMode: the real drags come after kDragPressed. Cut and
    // cancelled rank higher still, which is why they must have returned above.
    if (mode >= kDragResizeStart) {
        controller_->CommitNoteEdits(mode == kDragMove, true, nullptr, true);
    } else if (event->button() == Qt::LeftButton && !Transport()->IsPlaying()) {
        Transport()->LocateToTick(controller_->x_axis()->PixelToTick(event->scenePos().x()));
    }
}

void SingNoteItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsItem::mouseDoubleClickEvent(event);
    if (Transport()->IsPlaying()) {
        return;
    }
    EditWordManager* entry = LyricEntry();
    // Entry mode goes on first, because UpdatePosition reads it to show the lyric label and to
    // take a slim bar back from the scene.
    entry->SetEditMode(true);
    entry->SetEditItem(lyric_label());
    UpdatePosition();
}

QVariant SingNoteItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSelectedHasChanged) {
        const bool selected = value.toBool();
        note_->set_flag(selected);
        if (!selected) {
            setZValue(0);
        } else {
            // Among selected notes the active one lies on top, and selected notes lie higher in
            // phoneme mode than outside it; any selected note covers the unselected ones at 0.
            setZValue(IsActive() ? 3 : (controller_->is_phoneme_mode() ? 2 : 1));
        }
        // A selected bar has to paint itself, so a change of selection can move a slim note into
        // or out of the scene's pass.
        SyncPaintedByScene();
    }
    return QGraphicsItem::itemChange(change, value);
}

}  // namespace quorvel
