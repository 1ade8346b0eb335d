#pragma once

#include "works/project/lyric_readings.h"
#include "works/project/works_parse_error.h"

#include <QByteArray>

#include <memory>

namespace quorvel {

class Work;

// Maps an older project (read by QNrbfStream) into a new Work: tempos, time
// signatures and the singing tracks with their notes and user pitch lines.
// Other track kinds are dropped; key, master volume and loop range are fixed.
class OldProjectImporter {
public:
    explicit OldProjectImporter(LyricReadings readings);

    // Null on failure, leaving the error record as the caller passed it.
    std::shared_ptr<Work> Import(const QByteArray& bytes, WorksParseError* error) const;

private:
    LyricReadings readings_;
};

}  // namespace quorvel
