#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// Points the per-user data location into a fresh temporary folder and makes sure
// no "portable" entry lies beside the test program.
class DataRootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
        QFile::remove(PortableMarker());
    }
    void TearDown() override { QFile::remove(PortableMarker()); }

    static QString PortableMarker() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/portable");
    }
    QString ExpectedUserRoot() const { return home_.path() + QStringLiteral("/Brisel/Quorvel3"); }

    QTemporaryDir home_;
};
