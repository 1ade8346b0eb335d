#include "models/rendering/handlers/wr_change_url_handler.h"

#include <grpcpp/create_channel.h>

#include "ai/engine/fastspeech_stub.h"
#include "models/log/log_line.h"
#include "models/rendering/grpc_channel_credentials.h"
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
        const QByteArray target = address.toUtf8();
        const std::shared_ptr<grpc::Channel> channel =
            grpc::CreateChannel(target.toStdString(), GrpcChannelCredentials(target));
        StubPtr stub = NewFastspeechStub(channel);
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.stubs[QByteArray(endpoint.entry)] = std::move(stub);
        }
        RenderingUrlTable::Instance().Set(QByteArray(endpoint.entry), address);
    }
}

}  // namespace quorvel
