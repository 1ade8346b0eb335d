#pragma once

#include <memory>

namespace quorvel {

class Note;
class PianoScaleYAxis;
class ScaledXAxis;
class Vibrato;

// Where a note's vibrato lies: its span in curve indices and the band the wave
// swings in, in scene coordinates. Shared by the layer's painting, its hit tests,
// its drags and its commit.
struct VibratoShape {
    int span_start = 0;  // K, relative to the pattern's content start
    int span_end = 0;    // R
    double x0 = 0, x1 = 0, top = 0, bottom = 0;

    double width() const { return x1 - x0; }
    double height() const { return bottom - top; }

    static VibratoShape Of(const Note& note, int real_pos, const ScaledXAxis& x_axis, const PianoScaleYAxis& y_axis);
};

namespace vibrato_wave {

// The level of the fade-in/out envelope at step w of a span of `length` steps:
// rising to attack_vol over the attack, on to release_vol, then falling to 0.
double Envelope(const Vibrato& vibrato, double w, double attack, double release_start, double length);
// The wave's offset from its base at `fraction` of the note's length (not of
// the span): the wave completes freq x 60 / bpm cycles over the whole note.
double Wave(const Vibrato& vibrato, double bpm, double fraction);

}  // namespace vibrato_wave

}  // namespace quorvel
