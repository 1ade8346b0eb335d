/*
 * Checks how the saved application settings are read back from disk as a list of recent projects.
 * The fixture gives a fresh user data root, so the settings file is absent until WriteConfig puts
 * bytes there; a Config made afterwards then loads them. Load answers in two ways that callers
 * must keep apart: null when the file is missing or cannot be parsed, and a list, possibly empty,
 * when it can.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "data_root_fixture.h"
#include "util/data_paths.h"
#include "works/config/config.h"

namespace quorvel {
namespace {

class ConfigTest : public DataRootFixture {
protected:
    // An ASSERT in a helper leaves only the helper, so a failed open is recorded as a failure but
    // the calling test goes on.
    void WriteConfig(const std::string& bytes) {
        QFile file(DataPaths::ConfigDir() + QStringLiteral("/brisel_quorvel3.config"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
};

TEST_F(ConfigTest, MissingFileGivesNullAndCreatesTheFolder) {
    Config config;
    // Nothing in this test has touched the folder yet, so its presence below comes from the Config
    // object itself.
    EXPECT_EQ(config.Load(), nullptr);
    EXPECT_TRUE(QFileInfo(ExpectedUserRoot() + QStringLiteral("/Config")).isDir());
    EXPECT_EQ(config.Path(), ExpectedUserRoot() + QStringLiteral("/Config/brisel_quorvel3.config"));
}

TEST_F(ConfigTest, EmptyOrDefaultsOnlyFileGivesAnEmptyList) {
    WriteConfig(std::string());
    Config empty;
    // Zero bytes are a valid protobuf message with no fields set, hence an empty list and not
    // null.
    ASSERT_NE(empty.Load(), nullptr);
    EXPECT_TRUE(empty.Load()->empty());

    // Scalar settings alone make the file non-empty while the repeated project field stays without
    // entries.
    proto::AppConfig defaults;
    defaults.set_default_quantize_value(4);
    defaults.set_default_tempo_value(120.0f);
    defaults.set_default_beat_x_value(4);
    defaults.set_default_beat_y_value(4);
    WriteConfig(defaults.SerializeAsString());
    Config config;
    ASSERT_NE(config.Load(), nullptr);
    EXPECT_TRUE(config.Load()->empty());
}

TEST_F(ConfigTest, RecentProjectsComeBackInFileOrder) {
    proto::AppConfig app;
    for (int i = 0; i < 2; ++i) {
        proto::RecentProject* project = app.add_recent_project_list();
        project->set_file_path("/w/歌" + std::to_string(i) + ".qvp3");
        project->set_last_modify_time("2024-03-0" + std::to_string(i + 1) + "T09:05:03");
        project->set_thumbnail_path("/t" + std::to_string(i));
        project->set_duration(std::to_string(1000 + i));
    }
    WriteConfig(app.SerializeAsString());
    Config config;
    const Config::RecentProjects* list = config.Load();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list->Get(i).file_path(), "/w/歌" + std::to_string(i) + ".qvp3");
        EXPECT_EQ(list->Get(i).last_modify_time(), "2024-03-0" + std::to_string(i + 1) + "T09:05:03");
        EXPECT_EQ(list->Get(i).thumbnail_path(), "/t" + std::to_string(i));
        EXPECT_EQ(list->Get(i).duration(), std::to_string(1000 + i));
    }
}

TEST_F(ConfigTest, DamagedContentGivesNull) {
    // Field 10, length 3, holding field 1 with one byte of invalid UTF-8.
    WriteConfig(std::string("\x52\x03\x0a\x01\xff", 5));
    // The stated lengths agree with the bytes, so the load fails on 0xFF alone, a byte that never
    // occurs in valid UTF-8.
    Config invalid_utf8;
    EXPECT_EQ(invalid_utf8.Load(), nullptr);

    proto::AppConfig app;
    app.add_recent_project_list()->set_file_path("/w/a.qvp3");
    std::string bytes = app.SerializeAsString();
    // The entry still states its full length, but its last two bytes are gone, so the parser runs
    // out of input inside it.
    WriteConfig(bytes.substr(0, bytes.size() - 2));
    Config truncated;
    EXPECT_EQ(truncated.Load(), nullptr);
}

}  // namespace
}  // namespace quorvel
