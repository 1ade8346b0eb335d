/*
 * Holds a real source tree and its README map to the layer table, and tests the checkers on small
 * made-up input. The tests on the real tree read paths from the QUORVEL_LAYER_TABLE and
 * QUORVEL_SOURCE_DIR macros and expect no disagreement. PlantedTreeTest writes a tree to the
 * temporary folder, where each planted file must produce exactly the expected text. Faults and
 * sentences are joined into one string before comparison, so wording and order are part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "layer_table.h"
#include "source_map.h"

namespace quorvel::layers {
namespace {

// A file that cannot be opened gives an empty string, which parses to an empty table or map; the
// comparisons that follow then show the gap.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An empty list gives an empty string, so "no faults" can be tested by comparing with "".
std::string Listed(const std::vector<LayerFault>& faults) {
    std::string text;
    for (const LayerFault& fault : faults) {
        text += fault.where + ": " + fault.what + "\n";
    }
    return text;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the test goes on with an empty table, and the parse error is already reported.
LayerTable ParsedOrFail(const std::string& text) {
    std::string error;
    std::optional<LayerTable> table = LayerTable::Parse(text, &error);
    EXPECT_TRUE(table.has_value()) << error;
    return table.value_or(LayerTable());
}

TEST(LayerTest, EveryIncludeUnderSrcRunsDownTheLayers) {
    const LayerTable table = ParsedOrFail(ReadFile(QUORVEL_LAYER_TABLE));
    const std::vector<LayerFault> faults = CheckIncludes(QUORVEL_SOURCE_DIR, table);
    EXPECT_TRUE(faults.empty()) << "includes against " << QUORVEL_LAYER_TABLE << ":\n" << Listed(faults);
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(LayerTest, TheMapOfTheSourceSaysWhatTheTableSays) {
    const LayerTable table = ParsedOrFail(ReadFile(QUORVEL_LAYER_TABLE));
    const SourceMap map = SourceMap::Parse(ReadFile(std::string(QUORVEL_SOURCE_DIR) + "/README.md"));
    // Comparing with "" rather than testing for emptiness makes a failure print every sentence.
    EXPECT_EQ(Lines(MapDisagreements(map, table)), "");
}

// The libraries below src/ that the map also reaches, from the project's root.
const std::vector<std::string> kLibrariesBelow = {"Quorvel_lib", "AudioGraphLibrary"};

TEST(LayerTest, TheMapHasALineForEveryFolderOfTheLibrariesBelow) {
    // The library names are relative to the folder above src/, so the walk starts from the parent
    // of QUORVEL_SOURCE_DIR.
    const std::filesystem::path project_root = std::filesystem::path(QUORVEL_SOURCE_DIR).parent_path();
    const SourceMap map = SourceMap::Parse(ReadFile(std::string(QUORVEL_SOURCE_DIR) + "/README.md"));
    EXPECT_EQ(Lines(LibraryFolderDisagreements(map, FoldersHoldingSources(project_root, kLibrariesBelow))), "");
}

// Each expected sentence comes from one planted difference. What agrees stays silent: "—
// (libraries only)" reads as an empty set, like the table's services, and `./` reads as ".", which
// the table gives to root. The order follows the checker: layers first, then table folders the map
// lacks, then map folders with another layer.
TEST(LayerTest, AMapThatDriftedFromTheTableIsToldWhere) {
    const LayerTable table = ParsedOrFail("services: models |\nkit: view/common | services\nroot: . | kit services\n");
    const SourceMap map = SourceMap::Parse(
        "| layer | library | may use |\n|---|---|---|\n"
        "| services | `s` | — (libraries only) |\n| kit | `k` | services, root |\n"
        "| folder | what it holds | layer: may use |\n|---|---|---|\n"
        "| `./` | main | root: everything |\n| `models/` | services | kit: nothing |\n"
        "| `view/extra/` | new | kit: services |\n");
    EXPECT_EQ(Lines(MapDisagreements(map, table)),
              "layer kit: the map says it may use {root, services}, the table {services}\n"
              "layer root has no row in the map\n"
              "folder view/common has no line in the map\n"
              "folder models: the map says kit, the table services\n"
              "folder view/extra: the map says kit, the table no layer\n");
}

// A small tree of three layers, with one file for each way an include is found.
class PlantedTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reading in the name keeps one test's tree apart from another's, as each test
        // sets up its own.
        root_ = std::filesystem::temp_directory_path() /
                ("layer-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        Write("models/store.h", "#pragma once\n");
        Write("view/common/fader.h", "#include \"models/store.h\"\n");
        Write("view/common/fader.ui", "<ui/>\n");
        // Covers the allowed ways down: a header found from src/, a form's header, and a system
        // header that is found nowhere and ignored.
        Write("view/piano/roll.h", "#include \"view/common/fader.h\"\n#include \"ui_fader.h\"\n#include <QWidget>\n");
        Write("view/piano/roll.ui", "<ui/>\n");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void Write(const std::string& relative, const std::string& text) {
        // An ofstream does not create folders, so they must exist first. The temporary stream
        // closes at the end of its statement, which puts the text on disk before a check reads it.
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    // Scans the tree anew on each call, so it sees files planted or removed since the last one. No
    // line of this table covers view/menu or view alone.
    std::string Faults() const {
        return Listed(CheckIncludes(root_, ParsedOrFail("services: models |\n"
                                                        "kit: view/common | services\n"
                                                        "editors: view/piano | kit services\n")));
    }

    std::filesystem::path root_;
};

TEST_F(PlantedTreeTest, IncludesDownwardsPassAndEachWrongWayIncludeIsNamedByFileAndLine) {
    // The tree has to start without faults, or the exact comparisons below would also carry the
    // tree's own.
    EXPECT_EQ(Faults(), "");

    struct Case {
        const char* file;
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"view/common/knob.cpp", "#include \"models/store.h\"\n\n  #  include \"view/piano/roll.h\"\n",
         "src/view/common/knob.cpp:3: kit may not include view/piano/roll.h (editors)\n"},
        {"view/common/knob.cpp", "// #include \"view/piano/roll.h\"\n#include \"../piano/roll.h\"\n",
         "src/view/common/knob.cpp:2: kit may not include view/piano/roll.h (editors)\n"},
        {"view/common/knob.cpp", "#include <QWidget>\n#include <view/piano/roll.h>\n",
         "src/view/common/knob.cpp:2: kit may not include view/piano/roll.h (editors)\n"},
        {"models/store.cpp", "#include \"ui_roll.h\"\n",
         "src/models/store.cpp:1: services may not include view/piano/roll.ui (editors)\n"},
        {"models/store.cpp", "#include <ui_roll.h>\n",
         "src/models/store.cpp:1: services may not include view/piano/roll.ui (editors)\n"},
        {"view/menu/bar.cpp", "#include \"models/store.h\"\n", "src/view/menu/bar.cpp: in no layer\n"},
    };
    for (const Case& planted : cases) {
        SCOPED_TRACE(planted.text);
        Write(planted.file, planted.text);
        EXPECT_EQ(Faults(), planted.fault);
        // Several cases reuse a path or expect a single fault, so each planted file must go before
        // the next case.
        std::filesystem::remove(root_ / planted.file);
    }
}

// view/forms holds only a .ui file, which does not count as a source, so it is not reported. The
// proto folder does have a row, but in the layer folder table, and that does not make it a library
// folder; it is still named as missing.
TEST_F(PlantedTreeTest, ALibraryFolderWithoutALineAndALineWithoutAFolderAreNamed) {
    Write("view/forms/only.ui", "<ui/>\n");
    Write("view/piano/proto/roll.proto", "syntax = \"proto3\";\n");
    const SourceMap map = SourceMap::Parse(
        "| library folder | what it holds | who uses it |\n|---|---|---|\n"
        "| `models/` | the store | everyone |\n| `view/common/` | the fader | the roll |\n"
        "| `view/piano/` | the roll | nobody |\n| `view/gone/` | nothing | nobody |\n\n"
        "| folder | what it holds | layer: may use |\n|---|---|---|\n| `view/piano/proto/` | x | kit: y |\n");
    EXPECT_EQ(Lines(LibraryFolderDisagreements(map, FoldersHoldingSources(root_, {"models", "view"}))),
              "folder view/piano/proto has no line in the map\n"
              "the map's folder view/gone holds no source file\n");
}

// The second table shows that blank and comment lines count: its bad line is the fourth, though
// only the second with content.
TEST(LayerTableTest, TablesThatNameALaterLayerOrDoNotParseAreRefusedByLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"kit: view/common | services\nservices: models |\n",
         "line 1: kit uses services, which is not a layer listed before it"},
        {"services: models |\n\n# a comment\nkit view/common services\n",
         "line 4: not \"name: folders | layers it may use\""},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(LayerTable::Parse(text, &error).has_value()) << text;
        EXPECT_EQ(error, message);
    }
}

// models/edit lies inside models yet belongs to facade, and models_old shares only the first
// letters of models, so it has no layer. MayUse runs one way: facade may use services, not the
// reverse.
TEST(LayerTableTest, AFileBelongsToItsLongestFolderAndDotIsTheRootAlone) {
    const LayerTable table = ParsedOrFail("services: models |\nfacade: models/edit | services\nroot: . | services facade\n");
    EXPECT_EQ(table.LayerOf("models/store.h"), "services");
    EXPECT_EQ(table.LayerOf("models/edit/audio.h"), "facade");
    EXPECT_EQ(table.LayerOf("models_old/x.h"), "");
    EXPECT_EQ(table.LayerOf("main.cpp"), "root");
    EXPECT_TRUE(table.MayUse("facade", "services"));
    EXPECT_FALSE(table.MayUse("services", "facade"));
}

}  // namespace
}  // namespace quorvel::layers
