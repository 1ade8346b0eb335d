#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

#include "works/bean/pattern_id.h"

namespace quorvel {

// The answer types.
inline constexpr int kHandlerEndResponse = 1;
inline constexpr int kReleasedResponse = 3;
inline constexpr int kFragmentSungResponse = 4;
inline constexpr int kFragmentParametersResponse = 5;
inline constexpr int kSingingDoneResponse = 6;
inline constexpr int kParametersDoneResponse = 7;
inline constexpr int kFailedResponse = 8;

// An answer of the rendering pipeline; `pattern` and `fragment_id` name the
// fragment for the per-fragment answers, `message` carries a failure text.
struct WorkRenderingResponseEvent {
    int type = 0;
    int escalated = 0;
    PatternID pattern;
    std::int64_t fragment_id = 0;
    QString message;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::WorkRenderingResponseEvent)
