#pragma once

#include <atomic>
#include <mutex>
#include <set>

namespace grpc {
class ClientContext;
}

namespace quorvel {

// The synthesis calls under way, so that releasing the pipeline or ending the
// provider need not wait for a hanging service up to the call deadline. Only
// those two cancel: a call running when work is merely stopped still finishes
// and leaves its reply in the fragment for the next request.
class InFlightCalls {
public:
    // `shutdown` and `release` are the pipeline's flags: a call that begins
    // after either is set is cancelled as it begins.
    InFlightCalls(const std::atomic_bool& shutdown, const std::atomic_bool& release)
        : shutdown_(shutdown), release_(release) {}
    InFlightCalls(const InFlightCalls&) = delete;
    InFlightCalls& operator=(const InFlightCalls&) = delete;

    // Registers `context` for the lifetime of the scope, around one blocking call.
    class Scope {
    public:
        Scope(InFlightCalls* calls, grpc::ClientContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        InFlightCalls* calls_;
        grpc::ClientContext& context_;
    };

    // Cancels every registered call; each ends at once with status CANCELLED.
    // Set the flags first, so that a call registering meanwhile cancels itself.
    void CancelAll();

private:
    void Enter(grpc::ClientContext& context);
    void Leave(grpc::ClientContext& context);

    const std::atomic_bool& shutdown_;
    const std::atomic_bool& release_;
    std::mutex lock_;
    std::set<grpc::ClientContext*> contexts_;
};

}  // namespace quorvel
