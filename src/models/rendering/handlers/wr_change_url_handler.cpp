/*
 * Swaps the endpoints used for synthesis calls, one request key at a time. Each address given
 * becomes a connection, which is stored in the stub table under its entry name, and the address
 * itself is recorded in the URL table. A key that the request lacks leaves its endpoint as it was.
 */
#include "models/rendering/handlers/wr_change_url_handler.h"

#include "models/log/log_line.h"
#include "models/rendering/handlers/pipeline_emptier.h"
#include "models/rendering/rendering_url_table.h"

namespace quorvel {
namespace {

// Request key and the stub-table entry it readdresses.
struct Endpoint {
    const char* key;
    const char* entry;
};

constexpr Endpoint kEndpoints[] = {
    {"base_meta_url", "wr_request_base_meta_data_plugin"},
    {"addition_meta_url", "wr_request_addition_meta_data_plugin"},
    {"wave_url", "wr_request_wave_data_plugin"},
};

}  // namespace

void WRChangeUrlHandler::handle(const QVariantMap& params, RenderingState& state) {
    if (params.value("clear_cache").toBool()) {
        StopAndEmptyPipeline(params, state);
    }
    QV_DEBUG(LOG_CAT_RENDERING) << "更换合成地址，参数：" << params;
    for (const Endpoint& endpoint : kEndpoints) {
        if (!params.contains(endpoint.key)) {
            continue;
        }
        const QString address = params.value(endpoint.key).toString();
        // Made before the lock is taken, so other threads wait only while the pointer is swapped.
        std::shared_ptr<SynthesisEndpoint> connection = SynthesisEndpoint::ToAddress(address.toUtf8());
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.stubs[QByteArray(endpoint.entry)] = std::move(connection);
        }
        RenderingUrlTable::Instance().Set(QByteArray(endpoint.entry), address);
    }
}

}  // namespace quorvel
