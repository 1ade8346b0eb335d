#include <QWidget>

#include <cstdlib>

#include "quorvel_application.h"
#include "util/app_identity.h"

int main(int argc, char* argv[]) {
    // gRPC must resolve names through the system resolver; set before any gRPC use.
    ::setenv("GRPC_DNS_RESOLVER", "native", 1);

    quorvel::QuorvelApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel %1").arg(QString::fromUtf8(quorvel::app_identity::kApplicationVersion)));
    window.resize(1280, 800);
    window.show();

    return app.exec();
}
