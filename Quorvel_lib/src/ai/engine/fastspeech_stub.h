#pragma once

#include <chrono>
#include <memory>

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include "fastspeech_singing_v3.grpc.pb.h"

namespace quorvel {

// Every synthesis call gives up after this long; a wave for a few seconds of
// singing normally takes well under a second.
inline constexpr std::chrono::milliseconds kSynthesisCallDeadline{std::chrono::seconds(30)};

// A client stub of the synthesis service on `channel`, with default options. One
// stub serves several threads at once; it needs no lock.
std::shared_ptr<QV::Singing::FastspeechSinging::Stub> NewFastspeechStub(
    const std::shared_ptr<grpc::ChannelInterface>& channel);

// Sets the call's deadline to the wall-clock time now plus `timeout`. Callers pass
// the default; tests shorten it to see a hanging service end the call.
void SetSynthesisCallDeadline(grpc::ClientContext& context,
                              std::chrono::milliseconds timeout = kSynthesisCallDeadline);

}  // namespace quorvel
