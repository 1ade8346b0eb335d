/*
 * The integer keys under which the bus creates and looks up providers.
 */
#pragma once

namespace quorvel {

enum ProviderType {
    kRenderingProvider = 0,
    kNetworkProvider = 1,
    kLocalProvider = 2,
    kProtoProvider = 3,
    kResourceProvider = 4,
    kDatabaseProvider = 5,
};

}  // namespace quorvel
