#pragma once

#include <atomic>
#include <set>
#include <string>

namespace quorvel::standin {

// What to do wrong with one call.
struct Fault {
    int status = 0;          // gRPC status code to answer with; 0 = answer normally
    int delay_ms = 0;        // wait this long before answering
    bool hang = false;       // never answer; the caller's deadline ends the call
    bool few_phones = false; // leave the last two predicted phones out
    bool bad_wave = false;   // wave bytes no decoder recognises

    bool Any() const { return status != 0 || delay_ms > 0 || hang || few_phones || bad_wave; }
};

// The faults asked for on the command line and how many calls they may spoil.
// The first `count` calls of the chosen methods that a fault applies to get it
// (all such calls when count is negative); every other call is answered normally.
class FaultPlan {
public:
    FaultPlan(const Fault& fault, int count, std::set<std::string> methods);

    // Method is the bare name ("FetchWave"). Safe to call from several threads.
    Fault Decide(const std::string& method);

private:
    Fault fault_;
    std::set<std::string> methods_;
    std::atomic<int> remaining_;
    bool always_;
};

}  // namespace quorvel::standin
