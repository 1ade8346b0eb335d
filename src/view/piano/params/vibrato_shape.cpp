/*
 * Turns a note's vibrato settings into the span and band it covers in the scene, the fade level at
 * a step and the sine offset at a point of the note.
 */
#include "view/piano/params/vibrato_shape.h"

#include <cmath>

#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "works/bean/note.h"
#include "works/bean/vibrato.h"

namespace quorvel {

VibratoShape VibratoShape::Of(const Note& note, int real_pos, const ScaledXAxis& x_axis,
                              const PianoScaleYAxis& y_axis) {
    const Vibrato& v = *note.vibrato();
    const double s = note.start();
    const double w = note.width();
    const double px = x_axis.UnitPixels();
    const double row = y_axis.UnitPixels();
    VibratoShape shape;
    // Cut to a whole index: start 100, width 481 and start_percent 0.25 give 100 + 120 = 220.
    shape.span_start = note.start() + static_cast<int>(v.start_percent() * w);
    shape.span_end = note.start() + static_cast<int>(v.end_percent() * w);
    shape.x0 = static_cast<int>(real_pos + s + v.start_percent() * w) * px;
    shape.x1 = static_cast<int>(real_pos + s + v.end_percent() * w) * px;
    // Key 60 is centred at 60.5; with amp 2 and row 10 the band runs from y 665 to 685.
    const double centre = note.key_index() + 0.5;
    shape.top = (128.0 - (centre + v.amp() / 2)) * row;
    shape.bottom = (128.0 - (centre - v.amp() / 2)) * row;
    return shape;
}

namespace vibrato_wave {

double Envelope(const Vibrato& vibrato, double w, double attack, double release_start, double length) {
    if (w <= attack && attack != 0) {
        return w * vibrato.attack_vol() / attack;
    }
    // Without a release (release_start equals length) the last step is taken here too, which keeps
    // a zero divisor out of the final division.
    if (w < release_start || release_start == length) {
        if (release_start == attack) {
            return vibrato.attack_vol();
        }
        return (vibrato.release_vol() - vibrato.attack_vol()) / (release_start - attack) * (w - attack) +
               vibrato.attack_vol();
    }
    return (length - w) / (length - release_start) * vibrato.release_vol();
}

double Wave(const Vibrato& vibrato, double bpm, double fraction) {
    // At freq 4 and bpm 120 this is 2 cycles; a bpm of 0 or less leaves only the phase term.
    const double cycles = bpm > 0 ? vibrato.freq() * 60.0 / bpm : 0.0;
    const double angle = vibrato.phase() * M_PI + 2 * M_PI * cycles * fraction;
    return vibrato.amp() * 0.5 * std::sin(angle);
}

}  // namespace vibrato_wave

}  // namespace quorvel
