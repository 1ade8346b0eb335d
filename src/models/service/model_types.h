#pragma once

// Song-model classes that hub and bus signals carry by shared pointer; only the
// pointer crosses the hubs, so declarations suffice here.
namespace quorvel {
class Track;
class SingTrack;
class SingPattern;
class AudioPattern;
}  // namespace quorvel
