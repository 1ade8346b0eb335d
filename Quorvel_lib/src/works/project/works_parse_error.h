#pragma once

#include <QString>

#include <exception>

namespace quorvel {

// The outcome of loading a project or score. Loaders throw it internally and copy
// it into the caller's record; callers look only at the code.
struct WorksParseError : public std::exception {
    enum Code {
        kNoError = 0,
        kFileNotExist = 1,
        kFileOpenFailed = 2,
        kJsonParseFailed = 3,
        kNoNote = 4,
        kProtoParseFailed = 5,
        kVersionMismatch = 6,
        kBpmOutOfRange = 7,
        kUnknown = 8,
    };

    explicit WorksParseError(int code = kNoError) : error_code(code) {}
    WorksParseError(const WorksParseError& other) = default;
    WorksParseError& operator=(const WorksParseError& other) = default;

    // The code's text; empty for a code outside 0..8.
    QString ErrorText() const;
    const char* what() const noexcept override { return "WorksParseError"; }

    int error_code;
};

}  // namespace quorvel
