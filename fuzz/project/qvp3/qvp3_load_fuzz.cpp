// Any bytes given as a .qvp3 file end in an error code or a work, and a loaded
// work converts back into a model.
#include "../quiet_logs.h"

#include "quorvel_model.pb.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorvel::proto::AppModel model;
    if (!model.ParseFromArray(data, static_cast<int>(size))) {
        return 0;
    }
    quorvel::WorksParseError error;
    const auto work =
        quorvel::ProjectFileManager::ModelToWork(model, &error, QStringLiteral("/nonexistent-fuzz/p.qvp3"));
    if ((work != nullptr) != (error.error_code == quorvel::WorksParseError::kNoError)) {
        __builtin_trap();
    }
    if (work) {
        quorvel::proto::AppModel written;
        quorvel::ProjectFileManager::WorkToModel(work, "p.qvp3", &written);
    }
    return 0;
}
