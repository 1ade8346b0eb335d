#include "works/bean/tempo.h"

#include "works/bean/edit_counter.h"

namespace quorvel {
namespace {

// Computed in single precision on purpose: 123.45 bpm gives 987.5999755859375,
// and stored projects were timed with that value.
double TicksPerSecond(float bpm) {
    return static_cast<double>(bpm / 60.0f * 480.0f);
}

}  // namespace

Tempo::Tempo(int pos, float bpm) : pos_(pos), bpm_(bpm), ticks_per_second_(TicksPerSecond(bpm)) {}

void Tempo::set_pos(int pos) {
    pos_ = pos;
    EditCounter<Tempo>::Bump();
}

void Tempo::set_bpm(float bpm) {
    bpm_ = bpm;
    ticks_per_second_ = TicksPerSecond(bpm);
    EditCounter<Tempo>::Bump();
}

void Tempo::set_start_time(double start_time) {
    start_time_ = start_time;
    EditCounter<Tempo>::Bump();
}

}  // namespace quorvel
