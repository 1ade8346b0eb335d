/*
 * Pins down the export tables of AppConfigCenter, its defaults and the way it takes in stored
 * settings. A stored record goes in as JSON through LoadExportSettings, which replaces indices
 * that do not fit the tables by 0, and comes back as a copy from export_settings. The last test
 * shares one center between threads to check the render counter and the preferred format under
 * concurrent use.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <vector>

#include "models/export/app_config_center.h"
#include "util/data_paths.h"

namespace quorvel {
namespace {

// Each option is a map with a single entry from label to value, such as "128k bps" to 128000, so
// first() is the value. A second entry would go unnoticed without the size check.
QList<int> Values(const AppConfigCenter::OptionList& options) {
    QList<int> values;
    for (const auto& option : options) {
        EXPECT_EQ(option.size(), 1);
        values.append(option.first());
    }
    return values;
}

TEST(AppConfigCenterTest, OffersTheFixedFormatAndRateTablesInOrder) {
    const AppConfigCenter center;
    const AppConfigCenter::FormatTable& formats = center.export_formats();
    ASSERT_EQ(formats.size(), 3);
    EXPECT_EQ(formats[0].firstKey(), QStringLiteral("MP3"));
    EXPECT_EQ(formats[1].firstKey(), QStringLiteral("AAC"));
    EXPECT_EQ(formats[2].firstKey(), QStringLiteral("WAV"));
    EXPECT_EQ(Values(center.FormatOptions(0)), (QList<int>{192000}));
    EXPECT_EQ(Values(center.FormatOptions(1)), (QList<int>{128000, 192000}));
    EXPECT_EQ(Values(center.FormatOptions(2)), (QList<int>{16, 24, 32}));
    EXPECT_EQ(center.FormatOptions(1)[0].firstKey(), QStringLiteral("128k bps"));
    EXPECT_EQ(center.FormatOptions(2)[2].firstKey(), QStringLiteral("32 bit"));
    // A format index past the three tables gives an empty list, so callers may ask without
    // checking the range first.
    EXPECT_TRUE(center.FormatOptions(3).isEmpty());
    EXPECT_EQ(Values(center.sample_rates()), (QList<int>{44100, 48000}));
    EXPECT_EQ(center.sample_rates()[0].firstKey(), QStringLiteral("44.100 kHz"));
}

TEST(AppConfigCenterTest, StartsFromTheDesktopAndWav) {
    const AppConfigCenter center;
    const ExportSettings settings = center.export_settings();
    EXPECT_EQ(settings.savePath, DataPaths::DesktopDir());
    // Index 0 is MP3 in the format table, while the preferred format below starts as WAV: the two
    // are separate values, and neither follows from the other.
    EXPECT_EQ(settings.formatIndex, 0);
    EXPECT_EQ(settings.exportCount, 0);
    EXPECT_FALSE(settings.exportStart.isValid());
    EXPECT_EQ(center.preferred_audio_format(), QStringLiteral("WAV"));
}

TEST(AppConfigCenterTest, StoredRecordsNeverIndexPastTheTables) {
    struct Case {
        QJsonObject stored;
        int format, option, rate;
    };
    // The option is checked against the chosen format's own list: "bit" 2 survives for format 2,
    // which has three options, but becomes 0 for format 1, which has two. A missing key also gives
    // 0.
    const std::vector<Case> cases = {
        {{{"dwg", 0}, {"bit", 2}, {"sample", 1}}, 0, 0, 1},  // the first format has one option
        {{{"dwg", 2}, {"bit", 2}}, 2, 2, 0},
        {{{"dwg", 1}, {"bit", 2}}, 1, 0, 0},                 // AAC has two options only
        {{{"dwg", 7}, {"bit", 1}, {"sample", 9}}, 0, 0, 0},
        {{{"dwg", -1}, {"sample", -3}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        AppConfigCenter center;
        center.LoadExportSettings(c.stored);
        const ExportSettings settings = center.export_settings();
        EXPECT_EQ(settings.formatIndex, c.format) << QJsonDocument(c.stored).toJson().constData();
        EXPECT_EQ(settings.optionIndex, c.option) << QJsonDocument(c.stored).toJson().constData();
        EXPECT_EQ(settings.sampleRateIndex, c.rate) << QJsonDocument(c.stored).toJson().constData();
    }
}

TEST(AppConfigCenterTest, RecordRoundTripsThroughItsJson) {
    AppConfigCenter center;
    ExportSettings settings;
    settings.savePath = QStringLiteral("/tmp/exports");
    settings.isRange = 1;
    settings.isSubTrack = 1;
    settings.channelIndex = 1;
    // Format 2 is needed for option 1 to survive loading; with format 0, which has a single
    // option, it would be reset to 0 and the records would differ.
    settings.formatIndex = 2;
    settings.optionIndex = 1;
    settings.sampleRateIndex = 1;
    center.LoadExportSettings(settings.ToJson());
    const ExportSettings loaded = center.export_settings();
    EXPECT_EQ(loaded.savePath, settings.savePath);
    EXPECT_EQ(loaded.ToJson(), settings.ToJson());
}

TEST(AppConfigCenterTest, RenderCounterIsSafeFromSeveralThreads) {
    AppConfigCenter center;
    std::vector<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(QThread::create([&center] {
            for (int i = 0; i < 250; ++i) {
                center.CountExportRender();
                (void)center.preferred_audio_format();
            }
        }));
        threads.back()->start();
    }
    // Written while the threads read the same string, so both accessors are exercised at once.
    center.set_preferred_audio_format(QStringLiteral("MP3"));
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    // Four threads with 250 calls each make 1000; a lost update would leave the count lower.
    EXPECT_EQ(center.export_settings().exportCount, 1000);
    EXPECT_TRUE(center.export_settings().exportStart.isValid());
    EXPECT_EQ(center.preferred_audio_format(), QStringLiteral("MP3"));
}

}  // namespace
}  // namespace quorvel
