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

}  // namespace

bool GuideBarLayers::SameBars(const QVector<QRectF>& rects, const std::vector<Run>& runs, double opacity,
                              const QTransform& device, const QSize& device_size) const {
    // Exact comparison: QRectF's own is fuzzy.
    if (opacity != opacity_ || device != device_ || device_size != device_size_ || rects.size() != rects_.size() ||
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
    // Each bar's pixels on the device, clipped to it, and each key's band of rows.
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
        const int top = std::max(FirstPixel(rect.top() + dy), 0);
        const int bottom = std::min(LastPixel(rect.bottom() + dy), device_size_.height() - 1);
        if (rect.isEmpty() || first > last || top > bottom) {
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
    }
    if (right < left_) {
        return true;
    }
    width_ = right - left_ + 1;
    // Bands sharing a row would let bars of two keys touch one pixel.
    std::vector<const Band*> by_top;
    for (const Band& band : bands_) {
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
    struct Piece {
        int bar;
        int layer;
        int first;
        int last;
    };
    std::vector<Piece> pieces;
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
        for (int column = span.first; column <= span.last; ++column) {
            const int layer = bars_in[column - left_]++;
            if (!pieces.empty() && pieces.back().bar == i && pieces.back().layer == layer) {
                pieces.back().last = column;
            } else {
                pieces.push_back({i, layer, column, column});
            }
            bands_[span.band].layers = std::max(bands_[span.band].layers, layer + 1);
        }
    }
    qint64 pixels = 0;
    for (const Band& band : bands_) {
        pixels += static_cast<qint64>(width_) * band.rows * band.layers;
    }
    if (pixels > kMostPicturePixels) {
        bands_.clear();
        return false;
    }
    for (Band& band : bands_) {
        band.picture = QImage(width_, band.rows * band.layers, QImage::Format_ARGB32_Premultiplied);
        band.picture.fill(Qt::transparent);
    }
    std::vector<QColor> colour_of(rects.size());
    for (const Run& run : runs) {
        std::fill(colour_of.begin() + run.begin, colour_of.begin() + run.end, run.colour);
    }
    // Each bar filled whole and alone on clear pixels, through the very
    // transform of the device (the engine's rounding depends on where on it a
    // bar falls; a clip would move its edges too), then its pieces copied to
    // their layers.
    QImage scratch(device_size_, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    int drawn = -1;
    for (const Piece& piece : pieces) {
        const Span& span = spans[piece.bar];
        Band& band = bands_[span.band];
        if (piece.bar != drawn) {
            drawn = piece.bar;
            painter.resetTransform();
            painter.setOpacity(1.0);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(span.first, band.top, span.last - span.first + 1, band.rows), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(opacity_);
            painter.setTransform(device_);
            painter.setBrush(colour_of[piece.bar]);
            painter.drawRects(&rects[piece.bar], 1);
        }
        const std::size_t bytes = sizeof(QRgb) * (piece.last - piece.first + 1);
        for (int row = 0; row < band.rows; ++row) {
            const auto* from = reinterpret_cast<const QRgb*>(scratch.constScanLine(band.top + row)) + piece.first;
            auto* to = reinterpret_cast<QRgb*>(band.picture.scanLine(piece.layer * band.rows + row)) +
                       (piece.first - left_);
            std::memcpy(to, from, bytes);
        }
    }
    return true;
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
        // bars at the same place on: a paint seen once is filled.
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
    const QRect area = device.mapRect(exposed).toAlignedRect();
    painter->save();
    painter->setOpacity(1.0);
    for (const Band& band : bands_) {
        const QRect shown = QRect(left_, band.top, width_, band.rows).intersected(area);
        if (shown.isEmpty()) {
            continue;
        }
        for (int layer = 0; layer < band.layers; ++layer) {
            const QRect source = shown.translated(-left_, layer * band.rows - band.top);
            painter->drawImage(shown.topLeft() - offset, band.picture, source);
        }
    }
    painter->restore();
    return true;
}

}  // namespace quorvel
