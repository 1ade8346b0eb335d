#pragma once

#include <vector>

#include "fastspeech_singing_v3.pb.h"

namespace quorvel::standin {

// The per-frame curves of a wave request as every voice reads them: frames of
// 5 ms from the fragment's start, values that are missing or not finite taken
// as absent.
struct FrameCurves {
    int frames = 0;
    std::vector<double> hz;      // `oriF0`, else exp `logF0`; 0 where no pitch is sung
    std::vector<double> energy;  // `energyValue` within 0..1; 0.6 where missing
    std::vector<double> breath;  // `apValue` within 0..1; 0.05 where missing

    static FrameCurves Read(const QV::Singing::SingingParameter& param);
    // Frames the request covers: its frame count, or the longest pitch array.
    static int FrameCount(const QV::Singing::SingingParameter& param);

    static constexpr double kFrameSeconds = 0.005;
    static constexpr double kLowestHz = 20.0;  // below this nothing is sung
};

}  // namespace quorvel::standin
