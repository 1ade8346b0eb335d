#pragma once

#include <cstddef>
#include <vector>

// Measurements of a sung wave, for telling by numbers what a listener hears.
namespace synthesis_test {

// Level of samples [first, first + count) in dB of full scale (RMS); -300 for silence.
double RmsDb(const std::vector<float>& samples, size_t first, size_t count);
// The loudest of the 1 ms windows in [first, first + count), dB of full scale.
double PeakWindowDb(const std::vector<float>& samples, int rate, size_t first, size_t count);
// Fundamental of [first, first + count) within [low, high] Hz by YIN (de
// Cheveigné and Kawahara): the first dip of the normalised difference under
// 0.15, else the deepest; 0 when there is none. A range narrower than an
// octave keeps a formant on the second harmonic from passing for the pitch.
double YinPitch(const std::vector<float>& samples, int rate, size_t first, size_t count, double low, double high);
// Share of the energy of [first, first + count) that lies above `hz`.
double ShareAbove(const std::vector<float>& samples, int rate, size_t first, size_t count, double hz);
// The peaks of an order-`order` LPC envelope over a Hamming window of `count`
// samples from `first`, after pre-emphasis 0.97, lowest first, Hz.
std::vector<double> LpcPeaks(const std::vector<float>& samples, int rate, size_t first, size_t count, int order = 12);

}  // namespace synthesis_test
