#pragma once

#include <QList>

#include <string>

namespace quorvel {

// The run encoding of one curve into a line of (tick, value) nodes: every set
// value gets a node at real_pos + index, and the first unset index after a run
// gets one closing node of value -1. What counts as set depends on the curve:
// pitch > 0, strength 0..1, volume > -1.
class CurveLines {
public:
    static constexpr int kPitch = 0;
    static constexpr int kStrength = 1;
    static constexpr int kVolume = 2;

    template <typename Sink>
    static void ForEachNode(const QList<float>& curve, int real_pos, int curve_type, Sink&& sink) {
        const float* values = curve.constData();
        const qsizetype size = curve.size();
        for (qsizetype k = 0; k < size; ++k) {
            const float value = values[k];
            if (IsStoredValue(curve_type, value)) {
                sink(static_cast<int>(real_pos + k), value);
            } else if (k > 0 && ClosesRun(curve_type, value, values[k - 1])) {
                sink(static_cast<int>(real_pos + k), -1.0f);
            }
        }
    }

    // Appends the line as repeated LineParamNode records of field `field` in the
    // protobuf wire format, byte for byte as the generated serialiser writes them.
    static void AppendLine(const QList<float>& curve, int real_pos, int curve_type, int field, std::string* out);

    // Whether a node standing at the tick being read sets it: strength and volume
    // may be 0, a pitch must be positive; a closing node (-1) sets nothing.
    static bool IsNodeValue(int curve_type, float value) {
        return curve_type == kPitch ? value > 0.0f : value >= 0.0f;
    }

private:
    static bool IsStoredValue(int curve_type, float value) {
        switch (curve_type) {
        case kPitch: return value > 0.0f;
        case kStrength: return value >= 0.0f && value <= 1.0f;
        default: return value > -1.0f;
        }
    }

    static bool ClosesRun(int curve_type, float value, float previous) {
        switch (curve_type) {
        // A pitch of 0 is not a pitch: it ends a run like an unset value.
        case kPitch: return value <= 0.0f && previous > 0.0f;
        case kStrength: return value < 0.0f && previous >= 0.0f;
        default: return previous > -1.0f;
        }
    }
};

}  // namespace quorvel
