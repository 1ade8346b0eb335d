#include "ai/engine/fastspeech_stub.h"

#include "fragment_feature_v3.pb.h"

namespace quorvel {

namespace {
// Nothing calls into the fragment-record schema, so without a reference the
// linker would leave its object out of the program and the schema would never
// be registered with the protobuf pool.
[[gnu::used]] const void* const kKeepFragmentFeatureSchema =
    reinterpret_cast<const void*>(&aiv3::ProtoFragmentFeature::default_instance);
}  // namespace

std::shared_ptr<QV::Singing::FastspeechSinging::Stub> NewFastspeechStub(
    const std::shared_ptr<grpc::ChannelInterface>& channel) {
    return std::make_shared<QV::Singing::FastspeechSinging::Stub>(channel);
}

void SetSynthesisCallDeadline(grpc::ClientContext& context, std::chrono::milliseconds timeout) {
    context.set_deadline(std::chrono::system_clock::now() + timeout);
}

}  // namespace quorvel
