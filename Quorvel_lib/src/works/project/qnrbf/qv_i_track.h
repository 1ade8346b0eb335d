#pragma once

namespace QNrbf {

// A track record of an older project. Kind 0 is a singing track
// (QvSingingTrack); every other kind is kept as an opaque QvOtherTrack.
class QvITrack {
public:
    virtual int Kind() const = 0;
    virtual ~QvITrack() = default;
};

}  // namespace QNrbf
