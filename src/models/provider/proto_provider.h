#pragma once

#include "models/provider/model_provider_interface.h"

namespace quorvel {

// Provider type 3: kept for its place on the bus; it serves nothing yet.
class ProtoProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    using ModelProviderInterface::ModelProviderInterface;

private slots:
    void SlGetUserWorkInfos() {}
    void SlUpdateWorkInfo() {}
};

}  // namespace quorvel
