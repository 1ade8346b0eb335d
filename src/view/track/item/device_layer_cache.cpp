#include "view/track/item/device_layer_cache.h"

#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPair>
#include <QRectF>
#include <QSemaphore>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

// A full-HD screen of pictures several times over; a picture larger than a
// quarter of it (a pattern zoomed far in) is painted directly.
constexpr qsizetype kBudgetBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxLayerPixels = 2 * 1024 * 1024;
// Room for the starts (bodies) of a screen of pictures.
constexpr qsizetype kStartBudgetBytes = 8 * 1024 * 1024;
// Room for a full-HD screen of pictures composed over what lies beneath them.
constexpr qsizetype kComposedBudgetBytes = 32 * 1024 * 1024;
// Device rows per band of the areas a view's paint has drawn.
constexpr int kBandShift = 5;

struct Layer {
    quint64 key = 0;
    QImage image;
    // The place over the background this picture was last shown at without
    // being composed there.
    quint64 seen_over = 0;
};

// A picture composed over the opaque pixels beneath it, and the key of the
// picture, place and background it shows.
struct Composed {
    quint64 key = 0;
    QImage image;
};

// Never destroyed: items may go after static destruction has begun.
QCache<const void*, Layer>& Layers() {
    static auto* layers = new QCache<const void*, Layer>(kBudgetBytes);
    return *layers;
}

// Never destroyed, as the pictures; room for a screen of them composed.
QCache<const void*, Composed>& ComposedLayers() {
    static auto* composed = new QCache<const void*, Composed>(kComposedBudgetBytes);
    return *composed;
}

// Never destroyed, as the pictures; the starts of a screen of pictures.
QCache<quint64, QImage>& Starts() {
    static auto* starts = new QCache<quint64, QImage>(kStartBudgetBytes);
    return *starts;
}

// A clear picture with `paint`'s drawing. The picture's own bounds are its only
// clip: a clip at the area's fractional edges would cut the partly covered
// pixels direct painting shows there.
void DrawOntoClear(QImage* image, const QTransform& into, const std::function<void(QPainter*)>& paint) {
    image->fill(Qt::transparent);
    if (paint) {
        QPainter painter(image);
        painter.setTransform(into);
        paint(&painter);
    }
}

// Where a picture lies on the device and what it shows there.
struct Placement {
    QRect pixels;
    // The device transform less the picture's whole-pixel origin: the scale
    // and the item's sub-pixel offset.
    QTransform into;
    quint64 key = 0;
};

// Places owner's picture for a painter of `device` transform; false where it
// is painted directly instead (rotated, mirrored, too large, empty).
bool Place(const QTransform& device, const QRectF& area, quint64 content, Placement* place) {
    const QRect pixels = device.mapRect(area).toAlignedRect();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 || pixels.isEmpty() ||
        static_cast<qint64>(pixels.width()) * pixels.height() > kMaxLayerPixels) {
        return false;
    }
    place->pixels = pixels;
    place->into = device * QTransform::fromTranslate(-pixels.left(), -pixels.top());
    place->key = LayerKey()
                     .Add(content)
                     .Add(place->into.m11())
                     .Add(place->into.m22())
                     .Add(place->into.dx())
                     .Add(place->into.dy())
                     .Add(pixels.width())
                     .Add(pixels.height())
                     .value();
    return true;
}

// The key of a start drawn for a picture placed so.
quint64 StartKey(const DeviceLayerCache::Start& start, const Placement& place) {
    return LayerKey()
        .Add(start.key)
        .Add(place.into.m11())
        .Add(place.into.m22())
        .Add(place.into.dx())
        .Add(place.into.dy())
        .Add(place.pixels.width())
        .Add(place.pixels.height())
        .value();
}

// A picture's start from the cache, drawn and kept there first when missing;
// null when it does not fit.
const QImage* FindStart(const DeviceLayerCache::Start& start, const Placement& place) {
    const quint64 key = StartKey(start, place);
    if (const QImage* found = Starts().object(key)) {
        return found;
    }
    auto* drawn = new QImage(place.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    DrawOntoClear(drawn, place.into, start.paint);
    return Starts().insert(key, drawn, drawn->sizeInBytes()) ? Starts().object(key) : nullptr;
}

// Draws a picture, beginning with a copy of `begun` (its start), or drawing
// its start when none; an old picture of the same size lends its memory. Any
// thread: it touches no cache.
QImage DrawLayer(QImage image, const Placement& place, const DeviceLayerCache::Paint& paint,
                 const DeviceLayerCache::Start& start, const QImage* begun) {
    const QSize size = place.pixels.size();
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    if (begun != nullptr) {
        std::memcpy(image.bits(), begun->constBits(), static_cast<size_t>(image.sizeInBytes()));
    } else {
        DrawOntoClear(&image, place.into, start.paint);
    }
    QPainter layer_painter(&image);
    layer_painter.setTransform(place.into);
    paint(&layer_painter, static_cast<bool>(start.paint));
    return image;
}

// Runs `work` for 0 … count-1 on the calling thread and on those of the
// global pool's threads that are free now, and returns when all are done. A
// pool busy with long tasks leaves the work to the caller rather than keeping
// it waiting, and so does a helper not running yet on a loaded machine: the
// caller waits for the work, not for its helpers to have run.
void ForEachOnThreads(int count, const std::function<void(int)>& work) {
    if (count <= 0) {
        return;
    }
    // A helper may start after the caller returned: it finds nothing left
    // and touches nothing of the caller's.
    struct Shared {
        std::atomic<int> next{0};
        std::atomic<int> left{0};
        QSemaphore finished;
    };
    const auto shared = std::make_shared<Shared>();
    shared->left = count;
    const std::function<void(int)>* const job = &work;
    const auto run = [count](Shared* state, const std::function<void(int)>* task) {
        for (int i = state->next++; i < count; i = state->next++) {
            (*task)(i);
            if (--state->left == 0) {
                state->finished.release();
            }
        }
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int helpers = 0; helpers < count - 1 && pool->tryStart([shared, run, job] { run(shared.get(), job); });
         ++helpers) {
    }
    run(shared.get(), job);
    shared->finished.acquire();
}

// The whole device pixels a non-antialiased clip to `rect` (device
// coordinates) keeps: those whose centres lie inside.
QRect CoveredPixels(const QRectF& rect) {
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return QRect(left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top);
}

// The premultiplied pixel the raster engine fills with for a colour at an
// opacity: what it leaves on one clear pixel. The last few asked are kept.
quint32 SolidColour(const QColor& colour, qreal opacity) {
    // Pictures drawn ahead ask from several threads.
    static QMutex lock;
    const QMutexLocker locker(&lock);
    static auto* known = new QHash<QPair<QRgb, qreal>, quint32>;
    const QPair<QRgb, qreal> key(colour.rgba(), opacity);
    if (const auto found = known->constFind(key); found != known->constEnd()) {
        return *found;
    }
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setOpacity(opacity);
        painter.fillRect(QRect(0, 0, 1, 1), colour);
    }
    if (known->size() > 64) {
        known->clear();
    }
    return *known->insert(key, probe.pixel(0, 0));
}

// The raster engine rounds a clip's edge at a pixel centre (a half) by its own
// fixed point: a clip is taken here only where no edge lies near one.
bool ClearOfHalf(qreal value) { return std::abs(value - std::floor(value) - 0.5) > 1e-3; }

bool EdgesClearOfHalves(const QRectF& rect) {
    return ClearOfHalf(rect.left()) && ClearOfHalf(rect.right()) && ClearOfHalf(rect.top()) &&
           ClearOfHalf(rect.bottom());
}

// The pixels the raster engine's non-antialiased drawRects covers for `rect`
// (painter coordinates, moved by `offset` onto the device) inside `clip`,
// computed in its own steps and precision: it draws a rectangle as a line
// along its middle, as wide as the rectangle is high, so an edge at a pixel
// centre falls to whichever side that arithmetic leaves it. False where the
// line lies above or below the clip (left to the engine).
bool EnginePixels(const QRectF& rect, const QPointF& offset, const QRect& clip, QRect* covered) {
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        *covered = QRect();
        return true;
    }
    const qreal line_y = (r.top() + r.bottom()) * 0.5f + offset.y();
    qreal ax = (r.left() + r.left()) * 0.5f + offset.x();
    qreal bx = (r.right() + r.right()) * 0.5f + offset.x();
    const qreal x_min = clip.left();
    const qreal x_max = clip.right() + 1;
    if (bx <= x_min || ax >= x_max) {
        *covered = QRect();
        return true;
    }
    if (line_y < clip.top() || line_y > clip.bottom() + 1) {
        return false;
    }
    qreal width = r.height() / r.width();
    // A line reaching past the clip's sides is cut there first, its width
    // (relative to its length) kept in proportion.
    if (ax < x_min || bx > x_max) {
        const qreal before = (ax - bx) * (ax - bx);
        ax = std::max(ax, x_min);
        bx = std::min(bx, x_max);
        const qreal after = (ax - bx) * (ax - bx);
        if (after == 0) {
            *covered = QRect();
            return true;
        }
        width *= std::sqrt(before / after);
    }
    // The horizontal line turned into a vertical one, as the engine does.
    const qreal x = (ax + bx) * 0.5f;
    const qreal dx = std::abs(bx - ax) * 0.5f;
    const qreal dy = width * dx;
    const qreal top = line_y - dy;
    const qreal bottom = line_y + dy;
    width = 1 / width;
    const qreal half_width = 0.5f * width * (bottom - top);
    const qreal left = std::clamp(x - half_width, qreal(clip.left()), qreal(clip.right() + 1));
    const qreal right = std::clamp(x + half_width, qreal(clip.left()), qreal(clip.right() + 1));
    const qreal top_bound = std::clamp(top, qreal(clip.top()), qreal(clip.bottom() + 1));
    const qreal bottom_bound = std::clamp(bottom, qreal(clip.top()), qreal(clip.bottom() + 1));
    if (static_cast<int>((right - left) * 64.) == 0 || static_cast<int>((bottom_bound - top_bound) * 64.) == 0) {
        *covered = QRect();
        return true;
    }
    const int first_row = static_cast<int>(top_bound + 0.5f);
    const int last_row = bottom_bound < 0.5f ? -1 : static_cast<int>(bottom_bound - 0.5f);
    const int first_column = static_cast<int>(left + 0.5f);
    const int last_column = right < 0.5f ? -1 : static_cast<int>(right - 0.5f);
    *covered = QRect(QPoint(first_column, first_row), QPoint(last_column, last_row)) & clip;
    return true;
}

// Each 8-bit channel of a premultiplied pixel times a / 255, rounded as the
// raster engine's source-over blending rounds.
quint32 ByteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// A picture whose drawing onto the device waits for the end of the items.
struct PutOff {
    QImage image;
    QPoint at;
};

// The view's paint going on, if any: which background lies beneath its items
// and what of the device it has drawn so far.
struct ViewPaintState {
    const QWidget* viewport = nullptr;
    QRegion exposed;
    // Device areas drawn this paint, by bands of rows.
    std::vector<std::vector<QRect>> bands;
    // The pictures put off, in the order drawn, onto `target` within `clip`
    // (device pixels).
    QImage* target = nullptr;
    QRegion clip;
    std::vector<PutOff> put_off;

    // Whether something drawn before touches `pixels`; then or not, `pixels`
    // counts as drawn from now on.
    bool DrawnBeneath(QRect pixels) {
        // Nothing is drawn above the device's first row.
        pixels.setTop(std::max(pixels.top(), 0));
        if (pixels.isEmpty()) {
            return true;
        }
        const auto first = static_cast<size_t>(pixels.top() >> kBandShift);
        const auto last = static_cast<size_t>(pixels.bottom() >> kBandShift);
        if (bands.size() <= last) {
            bands.resize(last + 1);
        }
        bool beneath = false;
        for (size_t band = first; band <= last; ++band) {
            for (const QRect& drawn : bands[band]) {
                beneath = beneath || drawn.intersects(pixels);
            }
            bands[band].push_back(pixels);
        }
        return beneath;
    }
};

// Rows of the device a band of the pictures put off has, at least, and the
// threads that draw them at most.
constexpr int kMinRowsPerBand = 32;
constexpr int kMaxPutOffThreads = 4;

// Draws the pictures put off in their order, the device split into bands of
// rows drawn on several threads: each band shows every picture's part in it, so
// the pixels are those drawing them one by one gives, where they overlap too.
void DrawPutOff(ViewPaintState* view) {
    if (view == nullptr || view->put_off.empty()) {
        return;
    }
    QRect rows;
    for (const PutOff& picture : view->put_off) {
        rows |= QRect(picture.at, picture.image.size());
    }
    QImage* target = view->target;
    rows &= view->clip.boundingRect();
    // Twice as many bands as threads, so that a thread the machine keeps
    // waiting holds up little of the work; a few threads already copy as fast
    // as the memory takes it, and each more costs its waking.
    const int threads = std::min(QThreadPool::globalInstance()->maxThreadCount() + 1, kMaxPutOffThreads);
    const int count = std::clamp(rows.height() / kMinRowsPerBand, 1, std::max(1, 2 * threads));
    // The painter on the device writes where its buffer lies: the same memory.
    uchar* const bits = const_cast<uchar*>(std::as_const(*target).constBits());
    const qsizetype stride = target->bytesPerLine();
    ForEachOnThreads(count, [&](int i) {
        const int top = rows.top() + static_cast<int>(static_cast<qint64>(rows.height()) * i / count);
        const int bottom = rows.top() + static_cast<int>(static_cast<qint64>(rows.height()) * (i + 1) / count);
        if (bottom <= top) {
            return;
        }
        QImage band(bits + top * stride, target->width(), bottom - top, stride, target->format());
        QPainter painter(&band);
        painter.setClipRegion((view->clip & QRect(0, top, target->width(), bottom - top)).translated(0, -top));
        for (const PutOff& picture : view->put_off) {
            if (picture.at.y() < bottom && picture.at.y() + picture.image.height() > top) {
                painter.drawImage(picture.at - QPoint(0, top), picture.image);
            }
        }
    });
    view->put_off.clear();
}

ViewPaintState*& CurrentViewPaint() {
    static ViewPaintState* current = nullptr;
    return current;
}

quint64& BackgroundCount() {
    static quint64 count = 0;
    return count;
}

// The whole device pixels the item area `area` of `painter` touches.
QRect DevicePixels(QPainter* painter, const QRectF& area) {
    return painter->deviceTransform().mapRect(area).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Draws `image` at `at` (device pixels) with the painter's settings, opaque
// and source-over, where `base` is its device transform less its world
// transform; in a view's paint over a raster image with no clip but the
// paint's own, it is put off to the end of the items and drawn then, with
// the others, on several threads.
void Show(ViewPaintState* view, QPainter* painter, const QPoint& at, const QImage& image, const QTransform& base) {
    QPaintDevice* device =
        view != nullptr && painter->paintEngine() != nullptr ? painter->paintEngine()->paintDevice() : nullptr;
    auto* target = device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool whole_offset = base.dx() == std::floor(base.dx()) && base.dy() == std::floor(base.dy());
    if (target != nullptr && whole_offset && !painter->hasClipping() && target->devicePixelRatio() == 1.0 &&
        (target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32_Premultiplied) &&
        (view->target == nullptr || view->target == target)) {
        if (view->target == nullptr) {
            view->target = target;
            const QPoint offset(static_cast<int>(base.dx()), static_cast<int>(base.dy()));
            view->clip = view->exposed.translated(offset) & target->rect();
            const QRegion system = painter->paintEngine()->systemClip();
            if (!system.isEmpty()) {
                view->clip &= system;
            }
        }
        view->put_off.push_back({image, at});
        return;
    }
    DrawPutOff(view);
    painter->drawImage(QPointF(at.x() - base.dx(), at.y() - base.dy()), image);
}

// Shows `layer` at `pixels` (device) of a view's paint as a copy of the part
// of the picture in view composed over the pixels beneath it, composing it
// there first if that part was shown at that very place over that background
// before; false leaves it to the caller to blend. `base` is the painter's
// device transform less its world transform.
bool DrawComposed(ViewPaintState* view, QPainter* painter, const void* owner, Layer* layer, const QRect& pixels,
                  const QTransform& base) {
    QPaintDevice* device = painter->paintEngine() != nullptr ? painter->paintEngine()->paintDevice() : nullptr;
    auto* target = device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool whole_offset = base.dx() == std::floor(base.dx()) && base.dy() == std::floor(base.dy());
    if (target == nullptr || !whole_offset) {
        view->DrawnBeneath(pixels);
        return false;
    }
    // The background is drawn in the viewport's pixels; only the part of the
    // picture within the paint's area and the device shows.
    const QPoint offset(static_cast<int>(base.dx()), static_cast<int>(base.dy()));
    const QRect visible = pixels & view->exposed.boundingRect().translated(offset) & target->rect();
    const bool beneath = view->DrawnBeneath(visible);
    const QImage::Format format = target->format();
    if (beneath || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        target->devicePixelRatio() != 1.0) {
        return false;
    }
    const QRect in_viewport = visible.translated(-offset);
    const quint64 key = LayerKey()
                            .Add(layer->key)
                            .Add(pixels.x() - offset.x())
                            .Add(pixels.y() - offset.y())
                            .Add(in_viewport.x())
                            .Add(in_viewport.y())
                            .Add(in_viewport.width())
                            .Add(in_viewport.height())
                            .Add(BackgroundCount())
                            .Add(static_cast<quint64>(reinterpret_cast<quintptr>(view->viewport)))
                            .Add(static_cast<int>(format))
                            .value();
    QCache<const void*, Composed>& composed = ComposedLayers();
    const Composed* found = composed.object(owner);
    if (found == nullptr || found->key != key) {
        // Composed at the second sighting: a scroll or a zoom shows each place
        // once, and composing costs more than the blend it saves.
        const bool exposed_whole = QRegion(in_viewport).subtracted(view->exposed).isEmpty();
        if (layer->seen_over != key || !exposed_whole) {
            layer->seen_over = key;
            return false;
        }
        // The pixels beneath are the background's alone: this paint drew them
        // and nothing else there yet. Blending onto their copy in the device's
        // format gives the very pixels blending onto the device does.
        QImage image = target->copy(visible);
        {
            QPainter composer(&image);
            composer.drawImage(pixels.topLeft() - visible.topLeft(), layer->image);
        }
        quint32 alphas = 0xff000000u;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                alphas &= line[x];
            }
        }
        if (qAlpha(alphas) != 255) {
            // A translucent device: the copy would not cover what is beneath.
            return false;
        }
        // Opaque, so copied line by line rather than blended.
        image.reinterpretAsFormat(QImage::Format_RGB32);
        const qsizetype cost = image.sizeInBytes();
        if (!composed.insert(owner, new Composed{key, std::move(image)}, cost)) {
            return false;
        }
        found = composed.object(owner);
    }
    Show(view, painter, visible.topLeft(), found->image, base);
    return true;
}

}  // namespace

void DeviceLayerCache::Draw(const void* owner, QPainter* painter, const QRectF& area, quint64 content,
                            const Paint& paint, const Start& start, const std::function<void()>& before_drawing) {
    const auto paint_directly = [&] {
        DrawnDirectly(painter, area);
        paint(painter, false);
    };
    Placement place;
    if (painter->device() == nullptr || painter->device()->devicePixelRatio() != 1.0 ||
        !Place(painter->deviceTransform(), area, content, &place)) {
        paint_directly();
        return;
    }
    const QRect& pixels = place.pixels;
    const quint64 key = place.key;
    QCache<const void*, Layer>& layers = Layers();
    Layer* layer = layers.object(owner);
    if ((layer == nullptr || layer->key != key) && before_drawing) {
        before_drawing();
        layer = layers.object(owner);
    }
    const auto begun = [&]() -> const QImage* { return start.paint ? FindStart(start, place) : nullptr; };
    if (layer != nullptr && layer->key != key && layer->image.size() == pixels.size()) {
        // The old picture's memory is drawn over in place; its cost stays.
        layer->image = DrawLayer(std::move(layer->image), place, paint, start, begun());
        layer->key = key;
    } else if (layer == nullptr || layer->key != key) {
        QImage image = DrawLayer(QImage(), place, paint, start, begun());
        const qsizetype cost = image.sizeInBytes();
        if (!layers.insert(owner, new Layer{key, std::move(image)}, cost)) {
            paint_directly();
            return;
        }
        layer = layers.object(owner);
    }
    // What remains with no transform of ours is the widget's whole-pixel offset
    // in its window. The few settings changed are put back by hand: a state
    // saved for each of hundreds of items a frame costs more than the copy.
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    const QTransform base = painter->deviceTransform();
    if (base.type() > QTransform::TxTranslate) {
        painter->setWorldTransform(world);
        paint_directly();
        return;
    }
    const qreal opacity = painter->opacity();
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    ViewPaintState* view = CurrentViewPaint();
    if (view == nullptr || !DrawComposed(view, painter, owner, layer, pixels, base)) {
        Show(view, painter, pixels.topLeft(), layer->image, base);
    }
    painter->setCompositionMode(mode);
    painter->setOpacity(opacity);
    painter->setWorldTransform(world);
}

namespace {

bool& DrawsAhead() {
    static bool draws = true;
    return draws;
}

bool& Composes() {
    static bool composes = true;
    return composes;
}

}  // namespace

void DeviceLayerCache::set_draws_ahead(bool draws) { DrawsAhead() = draws; }

void DeviceLayerCache::set_composes(bool composes) { Composes() = composes; }

void DeviceLayerCache::DrawAhead(const QVector<Order>& orders) {
    if (!DrawsAhead()) {
        return;
    }
    struct Job {
        const Order* order;
        Placement place;
        QImage image;
        QImage begun;
    };
    QCache<const void*, Layer>& layers = Layers();
    std::vector<Job> jobs;
    for (const Order& order : orders) {
        Placement place;
        if (!Place(order.device, order.area, order.content, &place)) {
            continue;
        }
        Layer* layer = layers.object(order.owner);
        if (layer != nullptr && layer->key == place.key) {
            continue;
        }
        Job job{&order, place, QImage(), QImage()};
        if (layer != nullptr && layer->image.size() == place.pixels.size()) {
            // Lent to the drawing and given back below.
            job.image = std::move(layer->image);
            layer->key = 0;
        }
        jobs.push_back(std::move(job));
    }
    if (jobs.empty()) {
        return;
    }
    // The starts first, each missing one drawn once; the jobs hold shared
    // copies, which the cache may drop meanwhile.
    struct StartJob {
        quint64 key;
        const Job* job;
        QImage image;
    };
    std::vector<StartJob> start_jobs;
    QSet<quint64> asked;
    for (Job& job : jobs) {
        if (!job.order->start.paint) {
            continue;
        }
        const quint64 key = StartKey(job.order->start, job.place);
        if (const QImage* found = Starts().object(key)) {
            job.begun = *found;
        } else if (!asked.contains(key)) {
            asked.insert(key);
            start_jobs.push_back({key, &job, QImage()});
        }
    }
    ForEachOnThreads(static_cast<int>(start_jobs.size()), [&start_jobs](int i) {
        StartJob& start = start_jobs[static_cast<size_t>(i)];
        start.image = QImage(start.job->place.pixels.size(), QImage::Format_ARGB32_Premultiplied);
        DrawOntoClear(&start.image, start.job->place.into, start.job->order->start.paint);
    });
    QHash<quint64, QImage> drawn_starts;
    for (const StartJob& start : start_jobs) {
        drawn_starts.insert(start.key, start.image);
        auto* kept = new QImage(start.image);
        Starts().insert(start.key, kept, kept->sizeInBytes());
    }
    for (Job& job : jobs) {
        if (job.order->start.paint && job.begun.isNull()) {
            job.begun = drawn_starts.value(StartKey(job.order->start, job.place));
        }
    }
    ForEachOnThreads(static_cast<int>(jobs.size()), [&jobs](int i) {
        Job& job = jobs[static_cast<size_t>(i)];
        job.image = DrawLayer(std::move(job.image), job.place, job.order->paint, job.order->start,
                              job.begun.isNull() ? nullptr : &job.begun);
    });
    for (Job& job : jobs) {
        Layer* layer = layers.object(job.order->owner);
        if (layer != nullptr && layer->image.isNull()) {
            layer->image = std::move(job.image);
            layer->key = job.place.key;
            continue;
        }
        const qsizetype cost = job.image.sizeInBytes();
        layers.insert(job.order->owner, new Layer{job.place.key, std::move(job.image)}, cost);
    }
}

void DeviceLayerCache::Forget(const void* owner) {
    Layers().remove(owner);
    ComposedLayers().remove(owner);
}

bool DeviceLayerCache::HoldsComposed(const void* owner) { return ComposedLayers().contains(owner); }

DeviceLayerCache::ViewPaint::ViewPaint(const QWidget* viewport, const QRegion& exposed) {
    if (!Composes()) {
        return;
    }
    auto* state = new ViewPaintState;
    state->viewport = viewport;
    state->exposed = exposed;
    delete std::exchange(CurrentViewPaint(), state);
}

DeviceLayerCache::ViewPaint::~ViewPaint() {
    DrawPutOff(CurrentViewPaint());
    delete std::exchange(CurrentViewPaint(), nullptr);
}

void DeviceLayerCache::ItemsDrawn() { DrawPutOff(CurrentViewPaint()); }

void DeviceLayerCache::BackgroundDrawn() { ++BackgroundCount(); }

void DeviceLayerCache::DrawnDirectly(QPainter* painter, const QRectF& area) {
    if (ViewPaintState* view = CurrentViewPaint()) {
        DrawPutOff(view);
        view->DrawnBeneath(DevicePixels(painter, area));
    }
}

bool DeviceLayerCache::Holds(const void* owner) { return Layers().contains(owner); }

bool FillRects(QPainter* painter, const QRectF& device_clip, const QVector<QRectF>& rects) {
    QPaintDevice* device = painter->device();
    if (device == nullptr || device->devType() != QInternal::Image || painter->brush().style() != Qt::SolidPattern ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter->testRenderHint(QPainter::Antialiasing)) {
        return false;
    }
    auto* image = static_cast<QImage*>(device);
    const QTransform transform = painter->deviceTransform();
    const QColor colour = painter->brush().color();
    const bool opaque = colour.alpha() == 255 && painter->opacity() == 1.0;
    // Blending over an opaque-only device is left to the painter.
    if (!(image->format() == QImage::Format_ARGB32_Premultiplied ||
          (opaque && image->format() == QImage::Format_RGB32)) ||
        transform.type() > QTransform::TxTranslate || !EdgesClearOfHalves(device_clip)) {
        return false;
    }
    // Kept per thread: a picture fills a few sets of rectangles, hundreds of
    // pictures a zoom.
    thread_local QVector<QRect> covered;
    thread_local QVector<QRectF> left_to_painter;
    covered.clear();
    covered.reserve(rects.size());
    left_to_painter.clear();
    const QRect clip = CoveredPixels(device_clip) & image->rect();
    const QPointF offset(transform.dx(), transform.dy());
    for (const QRectF& rect : rects) {
        QRect pixels;
        if (EnginePixels(rect, offset, clip, &pixels)) {
            covered.append(pixels);
        } else if (opaque) {
            left_to_painter.append(rect);
        } else {
            // The order of translucent fills shows where they overlap.
            return false;
        }
    }
    const quint32 pixel = opaque ? colour.rgba() : SolidColour(colour, painter->opacity());
    const quint32 keep = 255 - qAlpha(pixel);
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (const QRect& area : covered) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(bits + y * stride);
            if (opaque) {
                std::fill(line + area.left(), line + area.right() + 1, pixel);
                continue;
            }
            for (int x = area.left(); x <= area.right(); ++x) {
                line[x] = pixel + ByteMul(line[x], keep);
            }
        }
    }
    // Opaque fills of one colour make the same pixels in any order.
    if (!left_to_painter.isEmpty()) {
        painter->drawRects(left_to_painter);
    }
    return true;
}

}  // namespace quorvel
