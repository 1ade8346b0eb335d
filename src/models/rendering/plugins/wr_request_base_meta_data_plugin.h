#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// The base metadata call: predicted phones and pitch of a sung fragment.
class WRRequestBaseMetaDataPlugin : public WRSynthesisCallPlugin {
public:
    static constexpr const char* kName = "wr_request_base_meta_data_plugin";
    static constexpr int kBuildFailure = 21;
    static constexpr int kCallFailure = 22;
    explicit WRRequestBaseMetaDataPlugin(InFlightCalls* calls = nullptr) : WRSynthesisCallPlugin(kName, calls) {}

    // Does nothing when the fragment already holds the reply. The out-values are
    // written only on failure. `readiness`: see SynthesisEndpoint.
    void RequestBaseMetaData(const QString& request_id, StubPtr stub, const FragmentPtr& fragment, int& error_code,
             int& grpc_code, QString& error_text,
             CallReadiness readiness = CallReadiness::kFailFast);
};

}  // namespace quorvel
