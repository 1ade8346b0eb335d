/*
 * Paints a pattern's notes as a miniature with a strip of render progress along the bottom, and
 * turns a double click on it into a tick and a pitch. ContentKey sums up the inputs of that
 * painting, so whatever PaintNotes or PaintRenderStrip newly reads has to enter the key too, or an
 * old picture stays on screen. Both painters store plain rectangles through FillRects where they
 * can, and otherwise set the clip and let the painter draw.
 */
#include "view/track/item/sing_pattern_item.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <utility>

#include "models/service/piano_module_service.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/item/device_layer_cache.h"
#include "view/track/track_state.h"
#include "works/bean/fragment_span.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/tempo.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// PitchAt leaves this margin at top and bottom; PaintNotes has the same layout as a literal 4 and
// 8, so they have to change together.
constexpr double kContentMargin = 4.0;
// Rap notes sit around the row of this key, by their reference pitch.
constexpr int kRapCentreKey = 60;
// The tallest a note row of the miniature gets, and the render strip's height.
constexpr double kMaxNoteRow = 5.0;
constexpr double kStripHeight = 4.0;
constexpr double kRoundedFromPixels = 4.0;

// Clips a painter to `area` (its coordinates when made) once it draws there
// itself: a painter without a clip of its own gets it only then, for what
// `FillRects` stores needs none, and setting and dropping a clip costs more
// than storing a miniature's pixels. Any other painter is clipped at once.
class ClipOnDemand {
public:
    // Remembers the transform of this moment, so it has to be made before the caller translates
    // the painter.
    ClipOnDemand(QPainter* painter, const QRectF& area, bool on_demand)
        : painter_(painter), area_(area), transform_(painter->worldTransform()) {
        if (!on_demand) {
            Set();
        }
    }
    void Set() {
        if (set_) {
            return;
        }
        set_ = true;
        // A clip rectangle is read in the current transform. The remembered one is put back for
        // the call, so a translation made since then does not shift the clip.
        const QTransform now = painter_->worldTransform();
        painter_->setWorldTransform(transform_);
        painter_->setClipRect(area_);
        painter_->setWorldTransform(now);
    }

private:
    QPainter* painter_;
    QRectF area_;
    QTransform transform_;
    bool set_ = false;
};

}  // namespace

// The fraction f is 0 at the top margin and 1 at the bottom one, and higher keys lie higher. With
// keys 60 to 72, a click halfway down gives 66; with a single key the range is 0 and that key
// comes back.
double SingPatternItem::PitchAt(double y) const {
    const double f = std::max(y - kContentMargin, 0.0) / (boundingRect().height() - 2 * kContentMargin);
    const auto& notes = std::static_pointer_cast<SingPattern>(pattern())->notes();
    if (notes.isEmpty()) {
        // Without notes the whole key range is spread over the height, so the middle gives 63.5.
        return 127.0 * (1.0 - f);
    }
    int lo = 127;
    int hi = 0;
    for (const std::shared_ptr<Note>& note : notes) {
        lo = std::min(lo, note->key_index());
        hi = std::max(hi, note->key_index());
    }
    return lo + (hi - lo) * (1.0 - f);
}

void SingPatternItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    BasePatternItem::mouseDoubleClickEvent(event);
    // The scene's x gives a tick on the whole timeline, while the height below is taken within the
    // item.
    const int tick = static_cast<int>(event->scenePos().x() / PixelsPerTick());
    emit Singleton<PianoModuleService>::Instance()->JumpPatternViewPort(tick, PitchAt(event->pos().y()));
}

// Painting and ContentKey both ask here, so the key changes whenever the strip appears or goes, as
// when playback starts.
bool SingPatternItem::ShowsRenderStrip(bool muted) {
    const AudioControl* transport = Singleton<AudioControl>::Instance();
    return !muted && !transport->IsPlaying() && !transport->IsEditingBlocked();
}

void SingPatternItem::PaintContent(const QRectF& body, QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                   QWidget* /*widget*/, bool muted) {
    // PaintNotes relies on this: without notes the range would stay at 127 down to 0 and give a
    // negative row count.
    if (std::static_pointer_cast<SingPattern>(pattern())->notes().isEmpty()) {
        return;
    }
    PaintNotes(body, painter, muted);
    if (ShowsRenderStrip(muted)) {
        PaintRenderStrip(body, painter);
    }
}

bool SingPatternItem::ContentKey(const QRectF& body, bool muted, quint64* content) const {
    // The false return leaves `content` unwritten, so callers may read it only after true.
    if (!layer_cached_) {
        return false;
    }
    const bool strip = ShowsRenderStrip(muted);
    const auto pattern = std::static_pointer_cast<SingPattern>(this->pattern());
    const bool rap = pattern->rap_type() == SingPattern::kRapRhythm;
    LayerKey key;
    key.Add(body.width()).Add(body.height()).Add(body.top()).Add(muted).Add(strip).Add(rap);
    key.Add(PixelsPerTick()).Add(GetPlayPos());
    // Every edit of the notes marks the pattern dirty, which counts a version:
    // reading the version instead of every note keeps a paint of thousands of
    // notes from hashing them all.
    key.Add(static_cast<quint64>(pattern->identity())).Add(static_cast<quint64>(pattern->is_dirty.version()));
    // Notes are placed by ticks alone. Tempo, position and fragment states matter only to the
    // strip, so without it their changes leave the picture valid.
    if (!strip) {
        *content = key.value();
        return true;
    }
    key.Add(pattern->real_pos()).Add(pattern->play_pos()).Add(pattern->play_dur());
    if (const std::shared_ptr<Work> work = TrackState::CurrentWork()) {
        for (int i = 0; i < work->tempo_count(); ++i) {
            const std::shared_ptr<Tempo> tempo = work->GetTempo(i);
            key.Add(tempo->pos()).Add(static_cast<double>(tempo->bpm()));
        }
    }
    key.Add(static_cast<quint64>(pattern->fragment_states_version()));
    *content = key.value();
    return true;
}

// Returns the item's own copy of the notes, read again only when the pattern, its version, the rap
// mode or the note count differs. The reference shows the new content after the next rebuild.
const SingPatternItem::Miniature& SingPatternItem::MiniatureNotes() const {
    const auto pattern = std::static_pointer_cast<SingPattern>(this->pattern());
    const auto identity = static_cast<quint64>(pattern->identity());
    const auto version = static_cast<quint64>(pattern->is_dirty.version());
    const bool rap = pattern->rap_type() == SingPattern::kRapRhythm;
    Miniature& miniature = miniature_;
    if (miniature.read && miniature.identity == identity && miniature.version == version &&
        miniature.rap == rap && miniature.notes.size() == static_cast<size_t>(pattern->notes().size())) {
        return miniature;
    }
    miniature.identity = identity;
    miniature.version = version;
    miniature.read = true;
    miniature.rap = rap;
    miniature.notes.clear();
    miniature.notes.reserve(static_cast<size_t>(pattern->notes().size()));
    // A rap pattern keeps both ends at the centre key, so it counts as one row and its notes may
    // lie above or below it. Otherwise the ends start crossed, so the first note sets both.
    miniature.lo = rap ? kRapCentreKey : 127;
    miniature.hi = rap ? kRapCentreKey : 0;
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        if (!rap) {
            miniature.lo = std::min(miniature.lo, note->key_index());
            miniature.hi = std::max(miniature.hi, note->key_index());
        }
        miniature.notes.push_back(
            {note->start(), note->start() + note->width(), rap ? note->rap_base_pitch() : note->key_index()});
    }
    return miniature;
}

void SingPatternItem::PaintNotes(const QRectF& body, QPainter* painter, bool muted) const {
    static const QColor kMutedNote(QStringLiteral("#535659"));
    static const QColor kDark(QStringLiteral("#101216"));
    const Miniature& miniature = MiniatureNotes();
    const int lo = miniature.lo;
    const int hi = miniature.hi;
    painter->save();
    // Where the miniature's clip is the painter's only one, the small notes may
    // be stored into the picture directly.
    const bool only_clip = !painter->hasClipping();
    // Taken before the translation below, since the clip belongs to the body and not to the
    // shifted notes.
    const QRectF device_clip = painter->deviceTransform().mapRect(body);
    ClipOnDemand clip(painter, body, only_clip);
    const int rows = hi - lo + 1;
    // With a body 48 high and 4 keys, 40 / 4 gives 10, which is over the limit: the painter moves
    // down by (48 - 20) / 2 = 14 and the step becomes 5.
    double step = (body.height() - 8) / rows;
    // A pattern of few keys stays a thin band in the middle.
    if (step > kMaxNoteRow) {
        painter->translate(0, (body.height() - rows * kMaxNoteRow) / 2);
        step = kMaxNoteRow;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(muted ? kMutedNote : kDark);
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::Antialiasing);
    const double ppt = PixelsPerTick();
    const int play_pos = GetPlayPos();
    // Whole heights keep rows even: a step of 3.7 gives 3. Below 1 the notes stay one unit high
    // and neighbouring rows overlap.
    const double height = step >= 1 ? std::floor(step) : 1.0;
    // Notes narrower than a few device pixels lose nothing to square corners, and
    // many of them are drawn in one call.
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    // Kept per thread: its memory serves every miniature that thread draws.
    thread_local QVector<QRectF> small;
    // The list still holds the last miniature this thread painted, which would be drawn again
    // here.
    small.clear();
    small.reserve(static_cast<qsizetype>(miniature.notes.size()));
    for (const MiniatureNote& note : miniature.notes) {
        const float x = static_cast<float>((note.start - play_pos) * ppt);
        const float y = static_cast<float>(body.top() + 4 + (hi - note.key) * step);
        // A very short note keeps a width of 1, so it does not vanish when zoomed out.
        const float width = std::max(1.0f, static_cast<float>((note.end - play_pos) * ppt - x));
        if (x > body.right() || x + width < body.left()) {
            continue;
        }
        // At a detail level of 2, a width of 1.5 covers 3 device pixels and stays square, while a
        // width of 2 covers 4 and is rounded.
        if (width * lod < kRoundedFromPixels) {
            small.append(QRectF(x, y, width, height));
        } else {
            clip.Set();
            painter->drawRoundedRect(QRectF(x, y, width, height), 2, 2);
        }
    }
    // FillRects refuses an antialiased painter, so this has to come before it; the rounded notes
    // above are already drawn.
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!only_clip || !FillRects(painter, device_clip, small)) {
        clip.Set();
        painter->drawRects(small);
    }
    painter->restore();
}

void SingPatternItem::PaintRenderStrip(const QRectF& body, QPainter* painter) const {
    const auto pattern = std::static_pointer_cast<SingPattern>(this->pattern());
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    if (work == nullptr) {
        return;
    }
    painter->save();
    // PaintNotes has restored the painter by now, so this again sees only the caller's clip.
    const bool only_clip = !painter->hasClipping();
    const QRectF device_clip = painter->deviceTransform().mapRect(body);
    ClipOnDemand clip(painter, body, only_clip);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setOpacity(0.3);
    painter->setPen(Qt::NoPen);
    const double ppt = PixelsPerTick();
    // Span times count in seconds from the content start, but x is 0 at the audible start. With a
    // real position of 960 and a play position of 240 the origin is 1200, so a span starting at
    // tick 1440 begins 240 ticks in.
    const int origin = pattern->real_pos() + pattern->play_pos();
    const double t0 = work->TickToTime(pattern->real_pos());
    QVector<QRectF> done;
    QVector<QRectF> pending;
    done.reserve(pattern->fragment_states().size());
    pending.reserve(pattern->fragment_states().size());
    for (const FragmentSpan& span : pattern->fragment_states()) {
        const int a = work->TimeToTick(t0 + span.start_time) - origin;
        const int b = std::min(work->TimeToTick(t0 + span.end_time) - origin, pattern->play_dur());
        // A span that begins before the audible start is cut at the left edge, as the line above
        // cuts its end at the play duration.
        const double x0 = std::max(a, 0) * ppt;
        (span.done ? done : pending)
            .append(QRectF(x0, body.top() + body.height() - kStripHeight, b * ppt - x0, kStripHeight));
    }
    // Spans were sorted by state first, so each colour needs one brush and one fill.
    for (const auto& [rects, colour] : {std::pair(&done, QColor(Qt::white)), std::pair(&pending, QColor(Qt::black))}) {
        painter->setBrush(colour);
        if (!only_clip || !FillRects(painter, device_clip, *rects)) {
            clip.Set();
            painter->drawRects(*rects);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->restore();
}

}  // namespace quorvel
