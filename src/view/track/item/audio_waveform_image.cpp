#include "view/track/item/audio_waveform_image.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel {

namespace {

constexpr QRgb kDark = 0xFF101216;
// Above this many samples per pixel a column shows the peaks of its window.
constexpr double kPeakBarsFrom = 50.0;

// Rounds to the nearest integer, halves away from zero.
int Rnd(double value) { return static_cast<int>(std::lround(value)); }

// Plain pixel writes on one ARGB32 image, rows and columns outside it skipped.
class Pixels {
public:
    explicit Pixels(QImage& image)
        : bits_(reinterpret_cast<QRgb*>(image.bits())),
          stride_(image.bytesPerLine() / 4),
          width_(image.width()),
          height_(image.height()) {}

    void Set(int x, int y) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) {
            bits_[static_cast<std::ptrdiff_t>(y) * stride_ + x] = kDark;
        }
    }
    // Rows from .. to of one column, both included, limited to lo .. hi.
    void Column(int x, int from, int to, int lo, int hi) {
        for (int y = std::max(from, lo); y <= std::min(to, hi); ++y) {
            Set(x, y);
        }
    }

private:
    QRgb* bits_;
    std::ptrdiff_t stride_;
    int width_;
    int height_;
};

struct Peak {
    float hi = -1.0f;
    float lo = 1.0f;
};

// The extremes of the window of samples centred on a column; a window reaching
// past either end of the samples reads as silence there.
Peak PeakAround(const std::vector<float>& samples, std::int64_t centre, int half_window) {
    const auto n = static_cast<std::int64_t>(samples.size());
    Peak peak;
    for (std::int64_t j = centre - half_window; j < centre + half_window; ++j) {
        if (j < 0 || j >= n) {
            peak.hi = 0.0f;
            peak.lo = 0.0f;
            continue;
        }
        peak.hi = std::max(peak.hi, samples[j]);
        peak.lo = std::min(peak.lo, samples[j]);
    }
    return peak;
}

struct Geometry {
    std::int64_t n;  // samples per channel
    std::int64_t cw;  // content width in pixels
    double spp;  // samples per pixel
    int columns;
    int height;
    int half;
    std::int64_t first_pixel;  // content pixel of image column 0
};

void PeakBars(const std::vector<std::vector<float>>& channels, const Geometry& g, Pixels& pixels) {
    const int half_window = static_cast<int>(g.spp) / 2;
    const bool stereo = channels.size() == 2;
    const int q = g.height / 4;
    for (int i = 0; i < g.columns; ++i) {
        const std::int64_t c = std::min(g.n - 1, ((g.first_pixel + i) * g.n) / g.cw);
        const Peak first = PeakAround(channels[0], c, half_window);
        if (!stereo) {
            const int up = Rnd(std::abs(first.hi) * g.height * 0.5);
            const int down = Rnd(std::abs(first.lo) * g.height * 0.5);
            pixels.Column(i, g.half - up, g.half + down, 0, g.height - 1);
            continue;
        }
        const Peak second = PeakAround(channels[1], c, half_window);
        pixels.Column(i, q - Rnd(std::abs(first.hi) * g.height * 0.25), q + Rnd(std::abs(first.lo) * g.height * 0.25),
                      0, g.half - 1);
        // The lower lane's upward extent keeps its sign: a negative peak draws nothing upward.
        const int centre = g.half + q;
        const int up = Rnd(second.hi * g.height * 0.25);
        const int down = Rnd(std::abs(second.lo) * g.height * 0.25);
        pixels.Column(i, centre - std::max(up, 0), centre + down, g.half, 2 * g.half - 1);
    }
}

void SampleDots(const std::vector<std::vector<float>>& channels, const Geometry& g, Pixels& pixels) {
    const double half_window = g.spp * 0.5;
    const bool stereo = channels.size() == 2;
    const double scale = stereo ? g.height * 0.25 : g.height * 0.5;
    for (int i = 0; i < g.columns; ++i) {
        const auto c = static_cast<double>(((g.first_pixel + i) * g.n) / g.cw);
        const auto from = static_cast<std::int64_t>(c - half_window);
        const auto to = static_cast<std::int64_t>(c + half_window);
        for (std::int64_t j = from; j < to; ++j) {
            const std::int64_t at = std::clamp<std::int64_t>(j, 0, g.n - 1);
            pixels.Set(i, static_cast<int>((channels[0][at] + 1.0) * scale));
            if (stereo) {
                pixels.Set(i, static_cast<int>((channels[1][at] + 1.0) * scale) + g.half);
            }
        }
    }
}

// The sample a column shows when pixels outnumber samples.
std::int64_t SampleAt(const Geometry& g, int x) {
    return std::min(static_cast<std::int64_t>((g.first_pixel + x) * g.spp), g.n - 1);
}

void SingleSamplesMono(const std::vector<float>& samples, const Geometry& g, Pixels& pixels) {
    const std::int64_t step = g.cw / g.n;
    for (std::int64_t x = 1; x < g.columns - 1; x += step) {
        const int column = static_cast<int>(x);
        const int y = static_cast<int>((samples[SampleAt(g, column)] + 1.0) * g.height * 0.5);
        for (int dx = -1; dx <= 1; ++dx) {
            pixels.Column(column + dx, y > 1 ? y - 1 : y, y + 1, 0, g.height - 1);
        }
        pixels.Column(column, y, g.height - 1, 0, g.height - 1);
    }
}

void SingleSamplesStereo(QImage& image, const std::vector<std::vector<float>>& channels, const Geometry& g) {
    QPainter painter(&image);
    const QPen point_pen(QColor::fromRgba(kDark), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen line_pen(QColor::fromRgba(kDark), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    auto upper = [&](float v) { return static_cast<int>((1.0 - v) * g.height * 0.25); };
    auto lower = [&](float u) { return static_cast<int>((1.0 - u) * g.height * 0.25 + g.half); };
    QPoint previous_upper(1, upper(channels[0][0]));
    QPoint previous_lower(1, lower(channels[1][0]));
    const std::int64_t step = g.cw / g.n;
    for (std::int64_t x = 1; x < g.columns - 1; x += step) {
        const int column = static_cast<int>(x);
        const std::int64_t at = SampleAt(g, column);
        const QPoint point_upper(column, upper(channels[0][at]));
        const QPoint point_lower(column, lower(channels[1][at]));
        painter.setPen(point_pen);
        painter.drawPoint(point_upper);
        painter.drawPoint(point_lower);
        painter.setPen(line_pen);
        painter.drawLine(previous_upper, point_upper);
        painter.drawLine(previous_lower, point_lower);
        previous_upper = point_upper;
        previous_lower = point_lower;
    }
}

}  // namespace

QImage DrawWaveformImage(const std::vector<std::vector<float>>& channels, const WaveformSpan& span, int height) {
    const int columns = span.right - span.left;
    const std::int64_t cw = span.content_end - span.content_start;
    if (columns <= 0 || cw < 1 || height < 1 || (channels.size() != 1 && channels.size() != 2) ||
        channels[0].empty() || (channels.size() == 2 && channels[1].size() < channels[0].size())) {
        return {};
    }
    Geometry g;
    g.n = static_cast<std::int64_t>(channels[0].size());
    g.cw = cw;
    g.spp = static_cast<double>(g.n) / static_cast<double>(cw);
    g.columns = columns;
    g.height = height;
    g.half = height / 2;
    g.first_pixel = span.left - span.content_start;
    QImage image(columns, height, QImage::Format_ARGB32);
    image.fill(0);
    Pixels pixels(image);
    if (g.spp > kPeakBarsFrom) {
        PeakBars(channels, g, pixels);
    } else if (g.spp >= 1.0) {
        SampleDots(channels, g, pixels);
    } else if (channels.size() == 1) {
        SingleSamplesMono(channels[0], g, pixels);
    } else {
        SingleSamplesStereo(image, channels, g);
    }
    return image;
}

}  // namespace quorvel
