#include "quorvel_application.h"

#include "util/app_identity.h"

namespace quorvel {

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromUtf8(app_identity::kOrganizationName));
    setOrganizationDomain(QString::fromUtf8(app_identity::kOrganizationDomain));
    setApplicationName(QString::fromUtf8(app_identity::kApplicationName));
    setDesktopFileName(QString::fromUtf8(app_identity::kDesktopFileName));
    setApplicationVersion(QString::fromUtf8(app_identity::kApplicationVersion));
}

}  // namespace quorvel
