/*
 * Keeps the program's single platform integration behind one owning pointer, created as the Linux
 * one on first use.
 */
#include "platform/platform_integration.h"

#include "platform/linux_platform_integration.h"

namespace quorvel {

namespace {

std::unique_ptr<PlatformIntegration>& InstalledIntegration() {
    static std::unique_ptr<PlatformIntegration> current = std::make_unique<LinuxPlatformIntegration>();
    return current;
}

}  // namespace

PlatformIntegration& PlatformIntegration::Instance() {
    return *InstalledIntegration();
}

void PlatformIntegration::SetInstance(std::unique_ptr<PlatformIntegration> integration) {
    // Null is ignored, so Instance() can dereference without a check; a replacement destroys the
    // old object.
    if (integration != nullptr) {
        InstalledIntegration() = std::move(integration);
    }
}

}  // namespace quorvel
