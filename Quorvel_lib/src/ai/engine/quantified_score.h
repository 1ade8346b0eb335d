#pragma once

#include <QList>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/engine/quantified_syllable.h"
#include "works/bean/curve_container.h"
#include "works/bean/pattern_id.h"

namespace quorvel {

// One singing pattern as a gapless run of syllables in seconds from the start of
// its content: syllable k starts at head_offset plus the durations before it.
// Groups of the splitter are scores too, with only syllables and head offset set.
class QuantifiedScore {
public:
    // Seconds rendered before the first syllable and after the last one.
    static constexpr double kLeadIn = 0.8;
    static constexpr double kTail = 0.3;

    // Font ids in this order: alternative font 2, method font, the empty id,
    // alternative font 1, alternative font 4.
    static constexpr int kFontIdCount = 5;

    double Duration() const;
    double StartTime() const { return head_offset - kLeadIn; }
    double EndTime() const { return head_offset + Duration() + kTail; }
    void SetCurves(std::shared_ptr<CurveContainer> container) { curves = std::move(container); }
    // Null without curves or for a type outside 0..2.
    const QList<float>* Curve(int type) const;

    std::vector<std::shared_ptr<QuantifiedSyllable>> syllables;
    // Sampled every 5 ms from StartTime(); null until set.
    std::shared_ptr<CurveContainer> curves;
    double head_offset = 0.0;
    bool is_rap = false;
    bool using_note_pitch = false;
    double pattern_start = 0.0;  // project seconds of the content start
    int real_pos = 0;
    int real_dur = 0;
    PatternID pattern_id;
    std::array<std::string, kFontIdCount> font_ids;
};

std::shared_ptr<QuantifiedScore> MakeQuantifiedScore();

}  // namespace quorvel
