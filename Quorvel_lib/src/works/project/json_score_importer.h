#pragma once

#include "works/project/lyric_readings.h"
#include "works/project/works_parse_error.h"

#include <QByteArray>
#include <QJsonValue>

#include <memory>

namespace quorvel {

class Work;

// True when entry a's "position" (0 when missing) is less than entry b's.
bool JsonNoteLess(const QJsonValue& a, const QJsonValue& b);

// Builds a new Work from a JSON score: one tempo, time signature and key, and one
// singing track with one pattern holding every note of the score.
class JsonScoreImporter {
public:
    explicit JsonScoreImporter(LyricReadings readings);

    // Null on failure, with the failure's code in the error record.
    std::shared_ptr<Work> Import(const QByteArray& bytes, WorksParseError* error) const;

private:
    std::shared_ptr<Work> Build(const QByteArray& bytes) const;

    LyricReadings readings_;
};

}  // namespace quorvel
