#include "view/piano/guide_bar_layers.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace quorvel {
namespace {

// Pictures larger than this (pixels, all layers) are not worth their memory.
constexpr qint64 kMostPicturePixels = 4 * 1024 * 1024;
// A band's pictures: enough for the powers of two its rows pass through on
// the device, where a scroll mostly finds it.
constexpr std::size_t kPicturesPerBand = 8;

// The pixel columns or rows an antialiased fill from `low` to `high` may touch,
// with a pixel to spare either side for the engine's rounding.
int FirstPixel(double low) { return static_cast<int>(std::floor(low)) - 1; }
int LastPixel(double high) { return static_cast<int>(std::floor(high)) + 1; }

// Whether a picture composited whole blends as the fills would: the raster
// engine's blends, no scaling, no fraction of a pixel.
bool CompositesExactly(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    return painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster &&
           painter.testRenderHint(QPainter::Antialiasing) &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
           device.dy() == std::floor(device.dy());
}

// Whether `to` is `from` moved by `shift` with nothing rounded away: then the
// engine's whole-pixel and fixed-point steps after it move by `shift` too.
bool MovedExactly(double from, double to, double shift) {
    const double sum = from + shift;
    const double shift_part = sum - from;
    const double error = (from - (sum - shift_part)) + (shift - shift_part);
    return sum == to && error == 0.0;
}

}  // namespace

// A bar as the raster engine fills it: a line through its middle, from the
// middle of its left side to that of its right, as wide as the bar is high.
// Its edges under a vertical offset come of the very operations the engine
// uses; all but the last step depend on the bar and the horizontal offset.
GuideBarLayers::EngineBar GuideBarLayers::EngineBarOf(const QRectF& rect, double dx) {
    const double left = (rect.left() + rect.left()) * 0.5 + dx;
    const double right = (rect.right() + rect.right()) * 0.5 + dx;
    const double half_height = (rect.height() / rect.width()) * (std::abs(right - left) * 0.5);
    return {left, right, (rect.top() + rect.bottom()) * 0.5, half_height, 0.0, 0.0};
}

GuideBarLayers::EngineBar GuideBarLayers::EngineBar::At(double dy) const {
    const double middle_on_device = middle + dy;
    return {left, right, middle, half_height, middle_on_device - half_height, middle_on_device + half_height};
}

bool GuideBarLayers::SameBars(const QVector<QRectF>& rects, const std::vector<Run>& runs, double opacity,
                              const QTransform& device, const QSize& device_size) const {
    // Exact comparison: QRectF's own is fuzzy. The vertical offset may differ:
    // Paint checks the bands it moves.
    const QTransform sideways = QTransform::fromTranslate(device.dx(), device_.dy());
    if (opacity != opacity_ || sideways != device_ || device_size != device_size_ || rects.size() != rects_.size() ||
        runs.size() != runs_.size() ||
        std::memcmp(rects.constData(), rects_.constData(), sizeof(QRectF) * rects.size()) != 0) {
        return false;
    }
    return std::equal(runs.begin(), runs.end(), runs_.begin(), [](const Run& a, const Run& b) {
        return a.colour == b.colour && a.begin == b.begin && a.end == b.end;
    });
}

bool GuideBarLayers::Build(const QVector<QRectF>& rects, const std::vector<int>& keys, const std::vector<Run>& runs) {
    bands_.clear();
    const double dx = device_.dx();
    const double dy = device_.dy();
    const int device_rows = device_size_.height();
    // Each bar's pixels on the device, its columns clipped to it, and each
    // key's band of rows, on the device or off it.
    struct Span {
        int first;
        int last;
        int band;
    };
    std::vector<Span> spans(rects.size(), {0, -1, -1});
    std::map<int, int> band_of_key;
    left_ = device_size_.width();
    int right = -1;
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF rect = rects[i].normalized();
        const int first = std::max(FirstPixel(rect.left() + dx), 0);
        const int last = std::min(LastPixel(rect.right() + dx), device_size_.width() - 1);
        const int top = FirstPixel(rect.top() + dy);
        const int bottom = LastPixel(rect.bottom() + dy);
        if (rect.isEmpty() || first > last) {
            continue;
        }
        left_ = std::min(left_, first);
        right = std::max(right, last);
        const auto found = band_of_key.find(keys[i]);
        if (found == band_of_key.end()) {
            band_of_key.emplace(keys[i], static_cast<int>(bands_.size()));
            Band band;
            band.top = top;
            band.rows = bottom - top + 1;
            bands_.push_back(std::move(band));
        } else {
            Band& band = bands_[found->second];
            const int band_bottom = std::max(band.top + band.rows - 1, bottom);
            band.top = std::min(band.top, top);
            band.rows = band_bottom - band.top + 1;
        }
        spans[i] = {first, last, band_of_key[keys[i]]};
        bands_[spans[i].band].bars.push_back(i);
    }
    if (right < left_) {
        return true;
    }
    width_ = right - left_ + 1;
    // Bands sharing a row would let bars of two keys touch one pixel.
    std::vector<Band*> by_top;
    for (Band& band : bands_) {
        by_top.push_back(&band);
    }
    std::sort(by_top.begin(), by_top.end(), [](const Band* a, const Band* b) { return a->top < b->top; });
    for (std::size_t b = 1; b < by_top.size(); ++b) {
        if (by_top[b - 1]->top + by_top[b - 1]->rows > by_top[b]->top) {
            bands_.clear();
            return false;
        }
    }

    // Where bars touch one pixel the later blends over the earlier: the bars
    // touching a column go to layers 0, 1, 2 … in their order, each piece of a
    // bar to the layer of its rank in the columns it spans.
    std::vector<std::vector<int>> depth(bands_.size());
    for (int i = 0; i < rects.size(); ++i) {
        const Span& span = spans[i];
        if (span.band < 0) {
            continue;
        }
        std::vector<int>& bars_in = depth[span.band];
        if (bars_in.empty()) {
            bars_in.assign(width_, 0);
        }
        Band& band = bands_[span.band];
        std::vector<Piece>& pieces = band.pieces;
        for (int column = span.first; column <= span.last; ++column) {
            const int layer = bars_in[column - left_]++;
            if (!pieces.empty() && pieces.back().bar == i && pieces.back().layer == layer) {
                pieces.back().last = column;
            } else {
                pieces.push_back({i, layer, column, column, span.first, span.last});
            }
            if (layer == band.layers) {
                ++band.layers;
                band.layer_columns.emplace_back(column, column);
            }
            auto& [first, last] = band.layer_columns[layer];
            first = std::min(first, column);
            last = std::max(last, column);
        }
    }
    // The bands on the device first, then those off it nearest first, as far
    // as a device's height above and below it and as the pixels allow.
    const auto distance = [device_rows](const Band* band) {
        return std::max({0, -(band->top + band->rows), band->top - device_rows + 1});
    };
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&distance](const Band* a, const Band* b) { return distance(a) < distance(b); });
    qint64& pixels = picture_pixels_;
    pixels = 0;
    int scratch_top = 0;
    int scratch_bottom = device_rows - 1;
    for (Band* band : by_top) {
        pixels += static_cast<qint64>(width_) * band->rows * band->layers;
        const bool on_device = distance(band) == 0;
        if (pixels > kMostPicturePixels && on_device) {
            bands_.clear();
            return false;
        }
        if (pixels > kMostPicturePixels || distance(band) > device_rows) {
            pixels -= static_cast<qint64>(width_) * band->rows * band->layers;
            break;
        }
        band->pictures.resize(1);
        scratch_top = std::min(scratch_top, band->top);
        scratch_bottom = std::max(scratch_bottom, band->top + band->rows - 1);
    }
    colours_.assign(rects.size(), QColor());
    for (const Run& run : runs) {
        std::fill(colours_.begin() + run.begin, colours_.begin() + run.end, run.colour);
    }
    engine_bars_.resize(rects.size());
    for (int i = 0; i < rects.size(); ++i) {
        engine_bars_[i] = EngineBarOf(rects[i].normalized(), dx);
    }
    for (Band& band : bands_) {
        // A key's bars mostly share their rows and heights: one check each of
        // the few shapes serves them all.
        band.left = device_size_.width();
        band.right = 0.0;
        for (const int i : band.bars) {
            const EngineBar& bar = engine_bars_[i];
            band.left = std::min(band.left, bar.left);
            band.right = std::max(band.right, bar.right);
            band.shapes.push_back(bar);
        }
        const auto shape_order = [](const EngineBar& a, const EngineBar& b) {
            return std::pair(a.middle, a.half_height) < std::pair(b.middle, b.half_height);
        };
        const auto same_shape = [](const EngineBar& a, const EngineBar& b) {
            return a.middle == b.middle && a.half_height == b.half_height;
        };
        std::sort(band.shapes.begin(), band.shapes.end(), shape_order);
        band.shapes.erase(std::unique(band.shapes.begin(), band.shapes.end(), same_shape), band.shapes.end());
    }
    // One scratch for all: the device's, moved down by whole rows where bands
    // lie above it (the engine's rounding depends on where a bar falls, which
    // Paint checks).
    const double drawn_dy = dy - scratch_top;
    QImage scratch(device_size_.width(), scratch_bottom - scratch_top + 1, QImage::Format_ARGB32_Premultiplied);
    for (Band& band : bands_) {
        if (!band.pictures.empty()) {
            Picture& picture = band.pictures.front();
            DrawBand(band, picture, scratch, QTransform::fromTranslate(dx, drawn_dy), band.top - scratch_top);
            picture.drawn_dy = drawn_dy;
        }
    }
    return true;
}

void GuideBarLayers::DrawBand(const Band& band, Picture& picture, QImage& scratch, const QTransform& transform,
                              int scratch_row) const {
    if (picture.image.isNull()) {
        picture.image = QImage(width_, band.rows * band.layers, QImage::Format_ARGB32_Premultiplied);
    }
    picture.image.fill(Qt::transparent);
    // Each bar filled whole and alone on clear pixels (a clip would move its
    // edges), then its pieces copied to their layers.
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    int drawn_bar = -1;
    for (const Piece& piece : band.pieces) {
        if (piece.bar != drawn_bar) {
            drawn_bar = piece.bar;
            painter.resetTransform();
            painter.setOpacity(1.0);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(piece.bar_first, scratch_row, piece.bar_last - piece.bar_first + 1, band.rows),
                             Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(opacity_);
            painter.setTransform(transform);
            painter.setBrush(colours_[piece.bar]);
            painter.drawRects(&rects_[piece.bar], 1);
        }
        const std::size_t bytes = sizeof(QRgb) * (piece.last - piece.first + 1);
        for (int row = 0; row < band.rows; ++row) {
            const auto* from = reinterpret_cast<const QRgb*>(scratch.constScanLine(scratch_row + row)) + piece.first;
            auto* to = reinterpret_cast<QRgb*>(picture.image.scanLine(piece.layer * band.rows + row)) +
                       (piece.first - left_);
            std::memcpy(to, from, bytes);
        }
    }
}

void GuideBarLayers::RedrawBand(const Band& band, Picture& picture, double dy) const {
    // Under the very transform of the device: exact there whatever the rounding.
    const int top = band.top + static_cast<int>(dy - device_.dy());
    QImage scratch(device_size_.width(), top + band.rows, QImage::Format_ARGB32_Premultiplied);
    DrawBand(band, picture, scratch, QTransform::fromTranslate(device_.dx(), dy), top);
    picture.drawn_dy = dy;
}

bool GuideBarLayers::ShowsBand(const Band& band, double drawn_dy, double dy, const QRect& inner,
                               const QRect& outer) const {
    const double shift = dy - drawn_dy;
    // Sideways all inside: only the rows of each shape matter.
    const bool inside_sideways = band.left >= inner.left() && band.right <= inner.right() + 1;
    const std::vector<EngineBar>& checked = inside_sideways ? band.shapes : engine_bars_;
    const std::size_t count = inside_sideways ? band.shapes.size() : band.bars.size();
    for (std::size_t n = 0; n < count; ++n) {
        const EngineBar& bar = inside_sideways ? checked[n] : checked[band.bars[n]];
        const EngineBar shown = bar.At(dy);
        if (shown.right <= outer.left() || shown.left >= outer.right() + 1 || shown.bottom <= outer.top() ||
            shown.top >= outer.bottom() + 1) {
            // Wholly outside what is painted: the fill would leave it out too.
            continue;
        }
        // Wholly inside, where the engine clips none of its edges.
        if (shown.left < inner.left() || shown.right > inner.right() + 1 || shown.top < inner.top() ||
            shown.bottom > inner.bottom() + 1) {
            return false;
        }
        const EngineBar drawn = bar.At(drawn_dy);
        if (!MovedExactly(drawn.top, shown.top, shift) || !MovedExactly(drawn.bottom, shown.bottom, shift)) {
            return false;
        }
    }
    return true;
}

GuideBarLayers::Picture* GuideBarLayers::PictureFor(Band& band, double dy, const QRect& inner, const QRect& outer) {
    // The picture that served last mostly serves again: it is tried first.
    const auto latest = std::max_element(band.pictures.begin(), band.pictures.end(),
                                         [](const Picture& a, const Picture& b) { return a.used < b.used; });
    if (latest != band.pictures.end() && ShowsBand(band, latest->drawn_dy, dy, inner, outer)) {
        return &*latest;
    }
    for (auto picture = band.pictures.begin(); picture != band.pictures.end(); ++picture) {
        if (picture != latest && ShowsBand(band, picture->drawn_dy, dy, inner, outer)) {
            return &*picture;
        }
    }
    return nullptr;
}

void GuideBarLayers::FillBars(QPainter* painter, const std::vector<int>& bars) const {
    // Each bar is filled on its own whether given alone or with others: the
    // bars of each pattern in its colour, in their order.
    painter->setPen(Qt::NoPen);
    QVector<QRectF> batch;
    std::size_t next = 0;
    for (const Run& run : runs_) {
        batch.clear();
        for (; next < bars.size() && bars[next] < run.end; ++next) {
            if (bars[next] >= run.begin) {
                batch.append(rects_[bars[next]]);
            }
        }
        if (!batch.isEmpty()) {
            painter->setBrush(run.colour);
            painter->drawRects(batch.constData(), batch.size());
        }
    }
}

bool GuideBarLayers::Paint(QPainter* painter, const QRectF& exposed, const QVector<QRectF>& rects,
                           const std::vector<int>& keys, const std::vector<Run>& runs) {
    if (!CompositesExactly(*painter) || painter->device() == nullptr) {
        return false;
    }
    const QTransform device = painter->deviceTransform();
    const QSize device_size(painter->device()->width(), painter->device()->height());
    if (!SameBars(rects, runs, painter->opacity(), device, device_size)) {
        // The pictures pay for themselves from the second paint of the same
        // bars on: a paint seen once is filled.
        rects_ = rects;
        runs_ = runs;
        opacity_ = painter->opacity();
        device_ = device;
        device_size_ = device_size;
        state_ = kSeenOnce;
        bands_.clear();
        return false;
    }
    if (state_ == kSeenOnce) {
        state_ = Build(rects, keys, runs) ? kBuilt : kRefused;
    }
    if (state_ != kBuilt) {
        return false;
    }
    // Device pixels to the painter's coordinates: whole numbers, exact.
    const QPoint offset(static_cast<int>(device.dx()), static_cast<int>(device.dy()));
    const int moved = static_cast<int>(device.dy() - device_.dy());
    const QRect area = device.mapRect(exposed).toAlignedRect() & QRect(QPoint(0, 0), device_size);
    QRect inner = area;
    if (painter->hasClipping()) {
        inner &= device.mapRect(painter->clipBoundingRect()).toAlignedRect();
    }
    ++paints_;
    filled_bands_ = 0;
    std::vector<std::pair<const Band*, const Picture*>> pictured;
    // The bars of the bands filled, marked by index: read in index order they
    // come in the order of the fills, without a sort of thousands a scroll.
    std::vector<char> fill(rects_.size(), 0);
    bool any_filled = false;
    for (Band& band : bands_) {
        const QRect rows(left_, band.top + moved, width_, band.rows);
        if (!rows.intersects(area)) {
            continue;
        }
        Picture* picture = PictureFor(band, device.dy(), inner, area);
        if (picture == nullptr) {
            // Drawn anew only wholly inside what is painted (else a clipped
            // edge, not the place, was the miss): in a picture of its own
            // while the band has room for one, as it will serve the paints
            // here and wherever its edges round alike; with none left, in
            // place of the one used longest ago, once paints have come to
            // rest here (missed twice running), as a scroll misses at a new
            // place each frame, where a band drawn for the one frame would
            // cost more than its fills.
            const qint64 pixels = static_cast<qint64>(width_) * band.rows * band.layers;
            const bool inside = rows.top() >= inner.top() && rows.bottom() <= inner.bottom() &&
                                band.left >= inner.left() && band.right <= inner.right() + 1;
            const bool again_here = band.missed && band.missed_dy == device.dy();
            band.missed = true;
            band.missed_dy = device.dy();
            Picture* drawn = nullptr;
            if (inside && band.pictures.size() < kPicturesPerBand && picture_pixels_ + pixels <= kMostPicturePixels) {
                picture_pixels_ += pixels;
                drawn = &band.pictures.emplace_back();
            } else if (inside && again_here && !band.pictures.empty()) {
                drawn = &*std::min_element(band.pictures.begin(), band.pictures.end(),
                                           [](const Picture& a, const Picture& b) { return a.used < b.used; });
            }
            if (drawn != nullptr) {
                RedrawBand(band, *drawn, device.dy());
                picture = ShowsBand(band, drawn->drawn_dy, device.dy(), inner, area) ? drawn : nullptr;
            }
        }
        if (picture != nullptr) {
            band.missed = false;
            picture->used = paints_;
            pictured.emplace_back(&band, picture);
        } else {
            for (const int bar : band.bars) {
                fill[bar] = 1;
            }
            any_filled = any_filled || !band.bars.empty();
            ++filled_bands_;
        }
    }
    // Bands share no pixel: which are filled and which drawn first does not
    // matter.
    if (any_filled) {
        std::vector<int> filled;
        for (int bar = 0; bar < static_cast<int>(fill.size()); ++bar) {
            if (fill[bar] != 0) {
                filled.push_back(bar);
            }
        }
        painter->save();
        FillBars(painter, filled);
        painter->restore();
    }
    painter->save();
    painter->setOpacity(1.0);
    for (const auto& [band, picture] : pictured) {
        const int top = band->top + moved;
        const QRect shown = QRect(left_, top, width_, band->rows).intersected(area);
        for (int layer = 0; layer < band->layers; ++layer) {
            // Upper layers hold a few columns where bars pile up: the rest of
            // them is clear and left out.
            const auto [first, last] = band->layer_columns[layer];
            const QRect part = shown & QRect(first, top, last - first + 1, band->rows);
            if (part.isEmpty()) {
                continue;
            }
            const QRect source = part.translated(-left_, layer * band->rows - top);
            painter->drawImage(part.topLeft() - offset, picture->image, source);
        }
    }
    painter->restore();
    return true;
}

}  // namespace quorvel
