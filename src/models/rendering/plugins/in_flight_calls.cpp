#include "models/rendering/plugins/in_flight_calls.h"

#include <grpcpp/client_context.h>

namespace quorvel {

InFlightCalls::Scope::Scope(InFlightCalls* calls, grpc::ClientContext& context) : calls_(calls), context_(context) {
    if (calls_ != nullptr) {
        calls_->Enter(context_);
    }
}

InFlightCalls::Scope::~Scope() {
    if (calls_ != nullptr) {
        calls_->Leave(context_);
    }
}

void InFlightCalls::Enter(grpc::ClientContext& context) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        contexts_.insert(&context);
    }
    // Read after registering: either CancelAll finds this context, or the flags
    // it was called after are visible here. A context cancelled before its call
    // starts makes the call end at once.
    if (shutdown_.load() || release_.load()) {
        context.TryCancel();
    }
}

void InFlightCalls::Leave(grpc::ClientContext& context) {
    std::lock_guard<std::mutex> guard(lock_);
    contexts_.erase(&context);
}

void InFlightCalls::CancelAll() {
    std::lock_guard<std::mutex> guard(lock_);
    for (grpc::ClientContext* context : contexts_) {
        context->TryCancel();
    }
}

}  // namespace quorvel
