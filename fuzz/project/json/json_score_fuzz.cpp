// Any bytes given as a JSON score end in an error code or a work.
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
    const auto work = quorvel::ProjectFileManager::ImportJsonScore(bytes, &error);
    if ((work != nullptr) != (error.error_code == quorvel::WorksParseError::kNoError)) {
        __builtin_trap();
    }
    return 0;
}
