// Any bytes given as an older .qvp project end in a null work (the error record
// untouched) or a work with code 0.
#include "../quiet_logs.h"

#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    quorvel::WorksParseError error(-1);
    const auto work = quorvel::ProjectFileManager::ImportOldProject(bytes, &error);
    if (error.error_code != (work ? quorvel::WorksParseError::kNoError : -1)) {
        __builtin_trap();
    }
    return 0;
}
