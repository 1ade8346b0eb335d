#pragma once

#include <QByteArray>

#include <atomic>
#include <memory>

#include <grpcpp/channel.h>

#include "fastspeech_singing_v3.grpc.pb.h"

namespace quorvel {

using StubPtr = std::shared_ptr<QV::Singing::FastspeechSinging::Stub>;

// How a call meets a channel that is not connected: fail at once (gRPC's
// default), or wait for the connection within the call's deadline.
enum class CallReadiness { kFailFast, kWaitForReady };

// One connection to the synthesis service: a channel and the stub on it.
//
// After a failed connection attempt the channel waits out a reconnect backoff
// that grows while the service stays away (soon more than ten seconds), and
// every call meanwhile fails at once, even once the service is back. A render
// started then asks for a reconnect: the backoff is reset. The channel goes on
// reporting the failure until the new attempt has connected, and a call that
// fails fast would fail on that old state, so the calls wait for the connection
// instead, within their usual deadline; with the service still away they end
// there, with the same message.
class SynthesisEndpoint {
public:
    explicit SynthesisEndpoint(std::shared_ptr<grpc::Channel> channel);
    // A channel to `target` with the credentials its address calls for.
    static std::shared_ptr<SynthesisEndpoint> ToAddress(const QByteArray& target);

    const StubPtr& Stub() const { return stub_; }
    // Nothing unless the channel is in transient failure; then it tries to
    // connect at once.
    void ReconnectIfFailed();
    // Waits for ready while a reconnect asked for is still under way.
    CallReadiness NextCallReadiness();

private:
    bool IsInTransientFailure() const;

    std::shared_ptr<grpc::Channel> channel_;
    StubPtr stub_;
    std::atomic_bool reconnecting_{false};
};

}  // namespace quorvel
