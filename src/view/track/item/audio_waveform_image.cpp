#include "view/track/item/audio_waveform_image.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "works/bean/waveform_source.h"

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

// The samples of one channel from index `first` to `last` (both included),
// read once for a whole image.
class SampleStretch {
public:
    SampleStretch(const WaveformSource& waveform, int channel, std::int64_t first, std::int64_t last)
        : first_(first), samples_(static_cast<size_t>(std::max<std::int64_t>(last - first + 1, 0)), 0.0f) {
        waveform.ReadSamples(channel, first, static_cast<int>(samples_.size()), samples_.data());
    }
    float operator[](std::int64_t index) const { return samples_[static_cast<size_t>(index - first_)]; }
    // Of samples [from, to), all inside the stretch.
    WaveformSource::Extremes ExtremesOf(std::int64_t from, std::int64_t to) const {
        WaveformSource::Extremes extremes;
        for (std::int64_t j = from; j < to; ++j) {
            extremes.lo = std::min(extremes.lo, (*this)[j]);
            extremes.hi = std::max(extremes.hi, (*this)[j]);
        }
        return extremes;
    }

private:
    std::int64_t first_;
    std::vector<float> samples_;
};

// The extremes of the window of samples centred on a column; a window reaching
// past either end of the samples reads as silence there: indices before the
// start count as a zero sample, and one past the end leaves only the zero.
// `extremes_of` gives the extremes of samples [from, to) of the channel.
template <typename ExtremesOf>
WaveformSource::Extremes PeakAround(const ExtremesOf& extremes_of, std::int64_t n, std::int64_t centre,
                                    int half_window) {
    const std::int64_t from = centre - half_window;
    const std::int64_t to = centre + half_window;
    if (to <= from) {
        return {};
    }
    if (to > n) {
        return {0.0f, 0.0f};
    }
    WaveformSource::Extremes peak = extremes_of(std::max<std::int64_t>(from, 0), to);
    if (from < 0) {
        peak.lo = std::min(peak.lo, 0.0f);
        peak.hi = std::max(peak.hi, 0.0f);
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

// The content sample at the centre of image column i.
std::int64_t CentreOf(const Geometry& g, int i) { return ((g.first_pixel + i) * g.n) / g.cw; }

// Peak bars read a visible stretch of up to this many samples at once; beyond
// it, each window's extremes come from the source's peaks.
constexpr std::int64_t kStretchSamples = std::int64_t{1} << 20;

void PeakBars(const WaveformSource& waveform, const Geometry& g, Pixels& pixels) {
    const int half_window = static_cast<int>(g.spp) / 2;
    const bool stereo = waveform.channel_count() == 2;
    const int q = g.height / 4;
    const std::int64_t from = std::max<std::int64_t>(std::min(g.n - 1, CentreOf(g, 0)) - half_window, 0);
    const std::int64_t to = std::min(g.n, std::min(g.n - 1, CentreOf(g, g.columns - 1)) + half_window);
    const bool stretched = to - from <= kStretchSamples;
    std::vector<SampleStretch> stretches;
    for (int channel = 0; stretched && channel < waveform.channel_count(); ++channel) {
        stretches.emplace_back(waveform, channel, from, to - 1);
    }
    auto extremes_of = [&](int channel) {
        return [&, channel](std::int64_t a, std::int64_t b) {
            return stretched ? stretches[static_cast<size_t>(channel)].ExtremesOf(a, b)
                             : waveform.ExtremesOf(channel, a, b);
        };
    };
    for (int i = 0; i < g.columns; ++i) {
        const std::int64_t c = std::min(g.n - 1, CentreOf(g, i));
        const WaveformSource::Extremes first = PeakAround(extremes_of(0), g.n, c, half_window);
        if (!stereo) {
            const int up = Rnd(std::abs(first.hi) * g.height * 0.5);
            const int down = Rnd(std::abs(first.lo) * g.height * 0.5);
            pixels.Column(i, g.half - up, g.half + down, 0, g.height - 1);
            continue;
        }
        const WaveformSource::Extremes second = PeakAround(extremes_of(1), g.n, c, half_window);
        pixels.Column(i, q - Rnd(std::abs(first.hi) * g.height * 0.25), q + Rnd(std::abs(first.lo) * g.height * 0.25),
                      0, g.half - 1);
        // The lower lane's upward extent keeps its sign: a negative peak draws nothing upward.
        const int centre = g.half + q;
        const int up = Rnd(second.hi * g.height * 0.25);
        const int down = Rnd(std::abs(second.lo) * g.height * 0.25);
        pixels.Column(i, centre - std::max(up, 0), centre + down, g.half, 2 * g.half - 1);
    }
}

void SampleDots(const WaveformSource& waveform, const Geometry& g, Pixels& pixels) {
    const double half_window = g.spp * 0.5;
    const bool stereo = waveform.channel_count() == 2;
    const double scale = stereo ? g.height * 0.25 : g.height * 0.5;
    auto clamped = [&g](double index) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(index), 0, g.n - 1);
    };
    const std::int64_t first = clamped(static_cast<double>(CentreOf(g, 0)) - half_window);
    const std::int64_t last = clamped(static_cast<double>(CentreOf(g, g.columns - 1)) + half_window);
    const SampleStretch upper(waveform, 0, first, last);
    const SampleStretch lower(waveform, stereo ? 1 : 0, stereo ? first : 0, stereo ? last : -1);
    for (int i = 0; i < g.columns; ++i) {
        const auto c = static_cast<double>(CentreOf(g, i));
        const auto from = static_cast<std::int64_t>(c - half_window);
        const auto to = static_cast<std::int64_t>(c + half_window);
        for (std::int64_t j = from; j < to; ++j) {
            const std::int64_t at = std::clamp<std::int64_t>(j, 0, g.n - 1);
            pixels.Set(i, static_cast<int>((upper[at] + 1.0) * scale));
            if (stereo) {
                pixels.Set(i, static_cast<int>((lower[at] + 1.0) * scale) + g.half);
            }
        }
    }
}

// The sample a column shows when pixels outnumber samples.
std::int64_t SampleAt(const Geometry& g, int x) {
    return std::min(static_cast<std::int64_t>((g.first_pixel + x) * g.spp), g.n - 1);
}

void SingleSamplesMono(const SampleStretch& samples, const Geometry& g, Pixels& pixels) {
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

// The song's first samples, where both lines start.
struct FirstSamples {
    float upper = 0.0f;
    float lower = 0.0f;
};

void SingleSamplesStereo(QImage& image, const SampleStretch& first, const SampleStretch& second,
                         const Geometry& g, FirstSamples start) {
    QPainter painter(&image);
    const QPen point_pen(QColor::fromRgba(kDark), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen line_pen(QColor::fromRgba(kDark), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    auto upper = [&](float v) { return static_cast<int>((1.0 - v) * g.height * 0.25); };
    auto lower = [&](float u) { return static_cast<int>((1.0 - u) * g.height * 0.25 + g.half); };
    QPoint previous_upper(1, upper(start.upper));
    QPoint previous_lower(1, lower(start.lower));
    const std::int64_t step = g.cw / g.n;
    for (std::int64_t x = 1; x < g.columns - 1; x += step) {
        const int column = static_cast<int>(x);
        const std::int64_t at = SampleAt(g, column);
        const QPoint point_upper(column, upper(first[at]));
        const QPoint point_lower(column, lower(second[at]));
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

QImage DrawWaveformImage(const WaveformSource& waveform, const WaveformSpan& span, int height) {
    const int columns = span.right - span.left;
    const std::int64_t cw = span.content_end - span.content_start;
    const int channel_count = waveform.channel_count();
    if (columns <= 0 || cw < 1 || height < 1 || (channel_count != 1 && channel_count != 2) ||
        waveform.sample_count() < 1) {
        return {};
    }
    Geometry g;
    g.n = waveform.sample_count();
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
        PeakBars(waveform, g, pixels);
    } else if (g.spp >= 1.0) {
        SampleDots(waveform, g, pixels);
    } else {
        const std::int64_t first = SampleAt(g, 0);
        const std::int64_t last = SampleAt(g, columns - 1);
        const SampleStretch upper(waveform, 0, first, last);
        if (channel_count == 1) {
            SingleSamplesMono(upper, g, pixels);
        } else {
            SingleSamplesStereo(image, upper, SampleStretch(waveform, 1, first, last), g,
                                {SampleStretch(waveform, 0, 0, 0)[0], SampleStretch(waveform, 1, 0, 0)[0]});
        }
    }
    return image;
}

}  // namespace quorvel
