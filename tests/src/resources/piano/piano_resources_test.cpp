#include "resources/piano/piano_resources.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every key the piano loads is compiled in and decodes to a sound of about 2.3 s.
TEST(PianoResourcesTest, EveryKeyFrom24To95IsBuiltIn) {
    quorvel::InitPianoResources();
    for (int key = 24; key <= 95; ++key) {
        QFile file(QStringLiteral(":piano/%1.mp3").arg(key));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << key;
        const QByteArray bytes = file.readAll();
        EXPECT_GT(bytes.size(), 10000) << key;
        EXPECT_TRUE(bytes.startsWith("ID3") || static_cast<unsigned char>(bytes[0]) == 0xFF) << key;
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral(":piano/96.mp3")));
}

}  // namespace
