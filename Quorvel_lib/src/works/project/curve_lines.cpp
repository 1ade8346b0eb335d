/*
 * Encodes a curve's nodes as protobuf records directly into a string, building each body in a
 * stack buffer because its length must be written first.
 */
#include "works/project/curve_lines.h"

#include "works/project/wire_bytes.h"

#include <cstring>

namespace quorvel {

void CurveLines::AppendLine(const QList<float>& curve, int real_pos, int curve_type, int field, std::string* out) {
    // Each index yields at most one node: 11 body bytes, plus a tag and a length byte for fields
    // below 16.
    out->reserve(out->size() + static_cast<size_t>(curve.size()) * 13);
    ForEachNode(curve, real_pos, curve_type, [&](int pos, float value) {
        // LineParamNode: 1 pos (sint32), 2 value (float); zero values are omitted.
        char body[11];
        size_t length = 0;
        if (pos != 0) {
            body[length++] = 0x08;
            length += WireBytes::PutVarint(WireBytes::ZigZag(pos), body + length);
        }
        // The bits are tested, not the value, so -0.0 is still written.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        if (bits != 0) {
            body[length++] = 0x15;
            for (int i = 0; i < 4; ++i) {
                body[length++] = static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
        }
        WireBytes::AppendLengthDelimited(field, body, length, out);
    });
}

}  // namespace quorvel
