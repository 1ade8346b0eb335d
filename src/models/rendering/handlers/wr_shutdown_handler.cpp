/*
 * Turns a user interruption or a task failure into a message, repeat notices and a stop of the
 * pipeline. handle first deals with the statistics, then lets HandleFailEvent choose the text, and
 * last runs the shutdown plugin and answers with response 2 or 8. Message tables and repeat counts
 * stay in the handler between requests, while the queues and the stop flag belong to
 * RenderingState and are used here under its lock. HandleFailEvent runs before the stop flag is
 * tested, so a failure that arrives after the stop still counts and can still send response 9.
 */
#include "models/rendering/handlers/wr_shutdown_handler.h"

#include "models/log/log_line.h"
#include "models/monitor/diagnosis_center.h"
#include "models/provider/model_provider.h"
#include "models/rendering/handlers/rendering_failure_messages.h"
#include "models/rendering/handlers/rendering_response.h"
#include "models/rendering/plugins/wr_shutdown_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"
#include "util/singleton.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

constexpr int kUnauthenticatedCode = 101;
constexpr int kSingerPausedCode = 104;
constexpr int kAccountLimitedCode = 105;
constexpr int kSensitiveTextCode = 106;

// %g keeps six significant digits and drops trailing zeros, so 12.50 prints as 12.5.
QString TimeText(double seconds) {
    return QString::asprintf("%g", seconds);
}

}  // namespace

WRShutdownHandler::WRShutdownHandler() {
    InitMessageTables();
    repeat_threshold = 3;
}

void WRShutdownHandler::InitMessageTables() {
    user_messages = RenderingUserMessages();
    extra_notices = RenderingExtraNotices();
}

// Several branches of HandleFailEvent hang on the result: status 7 becomes 105, for example, which
// is one of the counted codes. A status without a case is recorded for diagnosis and becomes 109.
int WRShutdownHandler::MapGrpcCode(int grpc_code) {
    switch (grpc_code) {
        case 3:
            return 102;
        case 5:
            return kSingerPausedCode;
        case 7:
            return kAccountLimitedCode;
        case 9:
            return kSensitiveTextCode;
        case 11:
            return 103;
        case 16:
            return kUnauthenticatedCode;
        default:
            Singleton<DiagnosisCenter>::Instance()->RecordGrpcError(grpc_code);
            return 109;
    }
}

// A request that names a target track or pattern leaves the statistics running; any other one
// resets them.
void WRShutdownHandler::StopStatisticsOnFailure(const PluginTable& plugins, const QVariantMap& params) {
    if (params.contains("target_track_id") || params.contains("target_pattern_id")) {
        return;
    }
    if (auto* statistics = FindPlugin<WRStatisticsPlugin>(plugins, WRStatisticsPlugin::kName)) {
        statistics->StopAndReset();
    }
}

// Returns the text for response 8. It is empty when there is no error code, after a user
// interruption, and when a token refresh is requested instead of a message.
QString WRShutdownHandler::HandleFailEvent(const QString& request_id, const QVariantMap& params,
                                           const WorkSnapshot* snapshot) {
    QV_DEBUG(LOG_CAT_RENDERING) << "9.0 失败打印 RequestId：" << request_id << "，Error Param：" << params;
    if (params.isEmpty() || !params.contains("wr_error_code")) {
        QV_DEBUG(LOG_CAT_RENDERING) << "9.0 任务失败：无具体原因";
        return QString();
    }
    const int error_code = params.value("wr_error_code").toInt();
    if (error_code == kUserInterrupt) {
        QV_DEBUG(LOG_CAT_RENDERING) << "9.1 任务失败：用户主动打断任务";
        return QString();
    }
    FragmentFeature fragment;
    const QVariant target = params.value("target_fragment");
    // Without a usable target the fragment stays default-constructed, and the log text and the
    // singer lookup work on that.
    if (target.canConvert<FragmentFeature>()) {
        fragment = target.value<FragmentFeature>();
    }
    const QString fragment_text = QStringLiteral("；Fragment Id：%1，start time：%2，end time：%3")
                                      .arg(fragment.HashId())
                                      .arg(TimeText(fragment.StartTime()), TimeText(fragment.EndTime()));

    // Without a gRPC status the error code itself is the key into user_messages; with one, the
    // mapped code takes its place.
    if (!params.contains("wr_grpc_code")) {
        const QString message = user_messages.value(error_code);
        QV_DEBUG(LOG_CAT_RENDERING) << "9.3 任务失败：非Grpc错误 " << (message + fragment_text);
        return message;
    }
    const int grpc_code = params.value("wr_grpc_code").toInt();
    const int code = MapGrpcCode(grpc_code);
    if (code == kUnauthenticatedCode) {
        emit Singleton<ModelProvider>::Instance()->SnReqRefreshUserInfoWithCorvaneTokenByNet(true, false);
        return QString();
    }
    QString message = user_messages.value(code);
    if (code == kSingerPausedCode) {
        // The name goes at the end of the table text, which stays as it is when no singer is
        // found.
        if (const std::shared_ptr<AISinger> singer = FindSingerOfFragment(fragment, snapshot)) {
            message += singer->name();
        }
    }
    if (code == kSingerPausedCode || code == kAccountLimitedCode || code == kSensitiveTextCode) {
        // Counts are kept per gRPC status, so failures with different statuses do not add up. With
        // a threshold of 3, the first two send escalated 0 and store 1 and 2; the third sends 1
        // and stores 0, so the fourth starts again at 1.
        int count = repeat_counts.value(grpc_code, 0) + 1;
        int escalated = 0;
        if (count >= repeat_threshold) {
            count = 0;
            escalated = 1;
            if (code == kSensitiveTextCode) {
                // The replaced text is also the return value, so response 8 repeats it.
                message = extra_notices.value(kSensitiveTextCode);
            }
        }
        repeat_counts[grpc_code] = count;
        SendRenderingResponse(9, message, escalated);
    }
    QV_DEBUG(LOG_CAT_RENDERING) << "9.2 任务失败：Grpc Code： "
                                << QStringLiteral("%1，合成错误码：%2，错误信息：%3").arg(grpc_code).arg(code).arg(message) +
                                       fragment_text;
    return message;
}

void WRShutdownHandler::handle(const QVariantMap& params, RenderingState& state) {
    StopStatisticsOnFailure(state.plugins, params);
    QString request_id;
    {
        // The lock covers just the copy of the id. It has to be free again before the second
        // block, because a std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> guard(state.lock);
        request_id = state.request_id;
    }
    const QString message = HandleFailEvent(request_id, params, state.work_snapshot.get());
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // Only the first failure after a full stop is answered, until the next
        // singing or parameter request lifts the stop.
        if (state.shutdown.load()) {
            return;
        }
        if (auto* shutdown = FindPlugin<WRShutdownPlugin>(state.plugins, WRShutdownPlugin::kName)) {
            shutdown->Shutdown(params, state.waiting, state.running, state.shutdown);
        }
    }
    // A missing code converts to 0, so such a request is answered with response 8 and an empty
    // message.
    if (params.value("wr_error_code").toInt() == kUserInterrupt) {
        SendRenderingResponse(2);
    } else {
        SendRenderingResponse(8, message);
    }
}

// The result is also null when the track has no singer id in the snapshot.
std::shared_ptr<AISinger> FindSingerOfFragment(const FragmentFeature& fragment, const WorkSnapshot* snapshot) {
    if (snapshot == nullptr) {
        return nullptr;
    }
    const QString singer_id = snapshot->TrackSingerId(fragment.PatternId().track_id);
    return singer_id.isEmpty() ? nullptr : Singleton<SingerRegistry>::Instance()->FindSinger(singer_id);
}

}  // namespace quorvel
