#include <gtest/gtest.h>

#include <QCoreApplication>

// The data folders depend on the application's identity, so the tests run inside
// an application object named like the editor.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brisel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel3"));
    return RUN_ALL_TESTS();
}
