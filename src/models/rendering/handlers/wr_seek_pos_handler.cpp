/*
 * Moves the play position to the value in play_pos and re-sorts the waiting fragments around it.
 * The position must be set before Sort, which receives only the list; without play_pos the
 * plugin's present position is used.
 */
#include "models/rendering/handlers/wr_seek_pos_handler.h"

#include "models/log/log_line.h"
#include "models/rendering/plugins/wr_sort_plugin.h"

namespace quorvel {

void WRSeekPosHandler::handle(const QVariantMap& params, RenderingState& state) {
    QV_DEBUG(LOG_CAT_RENDERING) << "6.0 进度跳转，重新排序等待队列，携带参数：" << params;
    auto* sort = FindPlugin<WRSortPlugin>(state.plugins, WRSortPlugin::kName);
    if (sort == nullptr) {
        return;
    }
    if (params.contains("play_pos")) {
        sort->SetPlayPos(params.value("play_pos").toDouble());
    }
    std::lock_guard<std::mutex> guard(state.lock);
    sort->Sort(state.waiting);
}

}  // namespace quorvel
