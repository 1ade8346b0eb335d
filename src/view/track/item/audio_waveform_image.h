#pragma once

#include <QImage>

namespace quorvel {

class WaveformSource;

// Where a waveform image sits, in whole scene pixels: the pattern's content runs
// from content_start to content_end, the image covers the columns left .. right - 1.
struct WaveformSpan {
    int content_start = 0;
    int content_end = 0;
    int left = 0;
    int right = 0;
};

// Draws one or two channels of samples (-1 .. 1, each covering the whole content)
// into a transparent image `height` pixels high, one column per scene pixel, in
// opaque dark: peak bars above 50 samples per pixel, sample dots from 1 to 50,
// single samples below 1 (blocks with the area below filled for one channel,
// joined points for two). Two channels share the height, the first on top.
// Peak bars ask the source for each window's extremes; the other regimes read
// only the samples of the visible stretch.
// A null image when there is nothing to draw: no columns, no content width,
// no samples, or a channel count other than 1 or 2.
QImage DrawWaveformImage(const WaveformSource& waveform, const WaveformSpan& span, int height);

}  // namespace quorvel
