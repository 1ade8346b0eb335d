/*
 * Creates a channel with its stub and lets a caller cut short the wait after a failed connection
 * attempt. ReconnectIfFailed resets the backoff and raises reconnecting_; NextCallReadiness reads
 * that flag and lowers it once the channel has left transient failure.
 */
#include "models/rendering/plugins/synthesis_endpoint.h"

#include <grpcpp/create_channel.h>

#include "ai/engine/fastspeech_stub.h"
#include "models/rendering/grpc_channel_credentials.h"

namespace quorvel {

// The stub is built from the member because the parameter has already been moved from; this relies
// on channel_ being declared before stub_.
SynthesisEndpoint::SynthesisEndpoint(std::shared_ptr<grpc::Channel> channel)
    : channel_(std::move(channel)), stub_(NewFastspeechStub(channel_)) {}

std::shared_ptr<SynthesisEndpoint> SynthesisEndpoint::ToAddress(const QByteArray& target) {
    return std::make_shared<SynthesisEndpoint>(grpc::CreateCustomChannel(
        target.toStdString(), GrpcChannelCredentials(target), grpc::ChannelArguments()));
}

bool SynthesisEndpoint::IsInTransientFailure() const {
    // Passing false only reads the state, so asking does not make an idle channel connect.
    return channel_->GetState(false) == GRPC_CHANNEL_TRANSIENT_FAILURE;
}

void SynthesisEndpoint::ReconnectIfFailed() {
    if (!IsInTransientFailure()) {
        return;
    }
    grpc::experimental::ChannelResetConnectionBackoff(channel_.get());
    reconnecting_.store(true);
}

CallReadiness SynthesisEndpoint::NextCallReadiness() {
    if (!reconnecting_.load()) {
        return CallReadiness::kFailFast;
    }
    // Connected, or gone idle again after a later drop: from here a call fails
    // as fast as it always did.
    if (!IsInTransientFailure()) {
        reconnecting_.store(false);
        return CallReadiness::kFailFast;
    }
    return CallReadiness::kWaitForReady;
}

}  // namespace quorvel
