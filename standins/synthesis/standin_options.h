#pragma once

#include <QString>
#include <QStringList>

#include <set>
#include <string>

#include "fault_plan.h"
#include "singing_voice.h"

namespace quorvel::standin {

// The stand-in's command line (documented in README.md beside it).
struct StandinOptions {
    int port = -1;
    QString record_path;
    bool reveal_authorization = false;
    int idle_timeout_s = 0;  // 0 = run until stopped
    int sample_rate = 44100;
    VoiceKind voice = VoiceKind::kSinger;
    Fault fault;
    int fault_count = -1;  // negative = every call
    std::set<std::string> fault_methods;

    // Fills `options` from the arguments (argv[0] first); on a bad command line
    // returns false with the reason in `error`.
    static bool Parse(const QStringList& arguments, StandinOptions* options, QString* error);
};

}  // namespace quorvel::standin
