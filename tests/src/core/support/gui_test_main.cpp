#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>

// Core tests run inside an application object named like the editor (the data
// folders follow its identity); widgets draw offscreen.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brisel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel3"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    const int result = RUN_ALL_TESTS();
    // Pool threads that end during the application's destruction deliver their
    // posted events to a half-destroyed application: join them while it lives.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
