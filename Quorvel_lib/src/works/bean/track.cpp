#include "works/bean/track.h"

#include "util/object_identity.h"

namespace quorvel {

Track::Track(int track_type) : identity_(NextObjectIdentity()), track_type_(track_type) {}

}  // namespace quorvel
