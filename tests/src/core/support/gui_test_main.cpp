#include <gtest/gtest.h>

#include <QApplication>

// Core tests run inside an application object named like the editor (the data
// folders follow its identity); widgets draw offscreen.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brisel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel3"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    return RUN_ALL_TESTS();
}
