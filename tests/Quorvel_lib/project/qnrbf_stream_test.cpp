/*
 * Writes a project model to bytes through QNrbfStream and reads it back, to pin down the binary
 * format and how bad input is reported. The round trip compares decoded fields, the truncation
 * test cuts the same bytes at each shorter length, and the count test plants an oversized record
 * count. Failures show up in the stream status, so the tests check it after their reads.
 */
#include "works/project/qnrbf/qnrbf_stream.h"
#include "works/project/qnrbf/qv_other_track.h"
#include "works/project/qnrbf/qv_singing_track.h"

#include <gtest/gtest.h>

namespace {

// Puts the awkward shapes into one model: a null track, a singing track with its optional pitch
// points set, and a track of another kind that carries raw bytes.
QNrbf::QvAppModel SampleModel() {
    QNrbf::QvAppModel model;
    model.tempos = {{0, 12000}, {1920, 9050}};
    model.time_signatures = {{0, 3, 4}};
    auto sing = std::make_shared<QNrbf::QvSingingTrack>();
    sing->volume = 0.5;
    sing->pan = -0.25;
    sing->name = QStringLiteral("主唱");
    sing->mute = true;
    sing->notes = {{0, 480, 72, QStringLiteral("你"), 0}, {480, 240, 74, QStringLiteral("-"), 1}};
    sing->pitch_points = QList<QNrbf::QvPitchPoint>{{1921, 7100}, {1930, 7200}};
    model.tracks = {nullptr, sing, std::make_shared<QNrbf::QvOtherTrack>(3, QByteArray("audio"))};
    return model;
}

QByteArray Encode(const QNrbf::QvAppModel& model) {
    QByteArray bytes;
    QNrbfStream out(&bytes, QIODevice::WriteOnly);
    out << QStringLiteral("QVPF") << QStringLiteral("1.0");
    out << model;
    return bytes;
}

TEST(QNrbfStream, RoundTripsEveryMember) {
    const QByteArray bytes = Encode(SampleModel());
    QNrbfStream in(bytes);
    QString magic;
    QString version;
    in >> magic;
    in >> version;
    QNrbf::QvAppModel model;
    in >> model;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(magic, "QVPF");
    EXPECT_EQ(version, "1.0");
    ASSERT_EQ(model.tempos.size(), 2);
    EXPECT_EQ(model.tempos[1].pos, 1920);
    EXPECT_EQ(model.tempos[1].value, 9050);
    ASSERT_EQ(model.time_signatures.size(), 1);
    EXPECT_EQ(model.time_signatures[0].numerator, 3);
    ASSERT_EQ(model.tracks.size(), 3);
    EXPECT_EQ(model.tracks[0], nullptr);
    // Kind 0 must hold before the static_cast below, which does no check of its own.
    ASSERT_EQ(model.tracks[1]->Kind(), 0);
    const auto& sing = static_cast<const QNrbf::QvSingingTrack&>(*model.tracks[1]);
    EXPECT_DOUBLE_EQ(sing.volume, 0.5);
    EXPECT_DOUBLE_EQ(sing.pan, -0.25);
    EXPECT_EQ(sing.name, QStringLiteral("主唱"));
    EXPECT_TRUE(sing.mute);
    EXPECT_FALSE(sing.solo);
    ASSERT_EQ(sing.notes.size(), 2);
    EXPECT_EQ(sing.notes[0].lyric, QStringLiteral("你"));
    EXPECT_EQ(sing.notes[1].marker, 1);
    ASSERT_TRUE(sing.pitch_points.has_value());
    EXPECT_EQ(sing.pitch_points->at(0).value, 7100);
    EXPECT_EQ(model.tracks[2]->Kind(), 3);
    EXPECT_EQ(static_cast<const QNrbf::QvOtherTrack&>(*model.tracks[2]).payload(), "audio");
}

TEST(QNrbfStream, EveryTruncationFailsCleanly) {
    const QByteArray bytes = Encode(SampleModel());
    // The full length is left out because it decodes. Status is looked at once after three reads,
    // so an early failure must survive the later ones.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        QNrbfStream in(bytes.left(cut));
        QString magic;
        QString version;
        QNrbf::QvAppModel model;
        in >> magic;
        in >> version;
        in >> model;
        EXPECT_NE(in.status(), QDataStream::Ok) << "cut at " << cut;
    }
}

// Counts that promise more records than the bytes left are refused before any
// allocation, whatever the field.
TEST(QNrbfStream, CountsBeyondTheBytesLeftAreCorrupt) {
    // Taken as unsigned in either byte order, the first four bytes are a count above four billion,
    // with only 16 bytes behind it.
    const QByteArray huge = QByteArray("\xFF\xFF\xFF\xF0", 4) + QByteArray(16, '\0');
    {
        QNrbfStream in(huge);
        QString text;
        in >> text;
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    }
    {
        // No magic or version is read here, so the model reader meets the huge count first.
        QNrbfStream in(huge);
        QNrbf::QvAppModel model;
        in >> model;
        EXPECT_TRUE(model.tempos.isEmpty());
        EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    }
    {
        QNrbf::QvAppModel model;
        // With no notes and no pitch points, the track ends in a four-byte note count and a
        // one-byte flag, so the count starts five bytes from the end.
        model.tracks = {std::make_shared<QNrbf::QvSingingTrack>()};
        QByteArray bytes;
        QNrbfStream out(&bytes, QIODevice::WriteOnly);
        out << model;
        // The note count sits before the closing has_points byte.
        bytes.replace(bytes.size() - 5, 4, huge.left(4));
        QNrbfStream in(bytes);
        in >> model;
        EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    }
}

}  // namespace
