#include "platform/platform_integration.h"

#include "platform/linux_platform_integration.h"

namespace quorvel {

namespace {

std::unique_ptr<PlatformIntegration>& Current() {
    static std::unique_ptr<PlatformIntegration> current = std::make_unique<LinuxPlatformIntegration>();
    return current;
}

}  // namespace

PlatformIntegration& PlatformIntegration::Instance() {
    return *Current();
}

void PlatformIntegration::SetInstance(std::unique_ptr<PlatformIntegration> integration) {
    if (integration != nullptr) {
        Current() = std::move(integration);
    }
}

}  // namespace quorvel
