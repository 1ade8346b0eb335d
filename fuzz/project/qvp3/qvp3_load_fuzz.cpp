// Any bytes given as a .qvp3 file end in an error code or a work, and a loaded
// work converts back into a model. The load may allocate up to its curve budget;
// writing every value of that much curve back out would take about three times
// as much again, past the fuzzer's memory cap, and minutes per input, so only
// works of up to 64 MiB of curves are converted back.
#include "../quiet_logs.h"

#include "quorvel_model.pb.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"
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
    if (work && quorvel::LoadLimits::WorkCurveBytes(*work) <= (qint64(1) << 26)) {
        quorvel::proto::AppModel written;
        quorvel::ProjectFileManager::WorkToModel(work, "p.qvp3", &written);
    }
    return 0;
}
