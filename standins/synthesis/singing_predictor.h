#pragma once

#include "fastspeech_singing_v3.pb.h"

namespace quorvel::standin {

// Predicts what a singing voice would do with a score, deterministically from the
// request alone: phone timings, a pitch curve from the note keys, breath and
// energy. Replies follow the service's conventions: times in seconds from the
// fragment's start (its head silence), per-frame arrays of frame count + 3 values
// at 5 ms a frame, one predicted phone for a silence or breath syllable and three
// for a sung one.
class SingingPredictor {
public:
    // False when the request holds no score to predict from, or one with times
    // that are not finite or span more than kMaxFrames.
    static bool PredictBase(const QV::Singing::SingingBaseMetadataRequest& request,
                            QV::Singing::MetadataReply* reply);
    static bool PredictRap(const QV::Singing::RapMetadataRequest& request,
                           QV::Singing::RapMetadataReply* reply);
    static bool PredictAddition(const QV::Singing::SingingAdditionMetadataRequest& request,
                                QV::Singing::MetadataReply* reply);

    static float KeyToHz(float key);

    // Longest fragment answered, in frames: ten minutes. Anything longer is
    // refused rather than allocated.
    static constexpr int kMaxFrames = 200 * 600;
};

}  // namespace quorvel::standin
