/*
 * Compares chosen entries of the lookup tables, the beat text parser and the colour palette with
 * literal values, so a changed entry or rule shows up as a failed test. The tables and the parser
 * need no setup. The palette remembers its earlier calls, so its test depends on call order and
 * starts a second palette for the per-key case.
 */
#include <gtest/gtest.h>

#include "util/beat_input.h"
#include "util/color_palette.h"
#include "util/constants.h"

namespace quorvel {
namespace {

TEST(ConstantsTest, Tables) {
    EXPECT_EQ(curve_names, QStringList({"音高", "力度", "音量"}));
    EXPECT_EQ(param_names.at(0), " - ");
    EXPECT_EQ(audio_file_filter.size(), 48);
    EXPECT_EQ(beat_denominators, QList<int>({1, 2, 4, 8, 16}));
    EXPECT_EQ(reverb_preset_names.at(5), "房间2");
    EXPECT_EQ(reverb_preset_db.at(5), -12.0f);
    EXPECT_EQ(reverb_preset_names.at(0), "厅堂1");
    EXPECT_EQ(reverb_preset_db.at(0), -18.0f);
    EXPECT_EQ(project_version.toString(), "3.0.3");
    EXPECT_LE(QVersionNumber(2, 9, 9), project_version);
    // Version parts compare as numbers: 3.0.10 is above 3.0.3, although as text it would sort
    // below.
    EXPECT_GT(QVersionNumber(3, 0, 10), project_version);
    EXPECT_GT(QVersionNumber(3, 1), project_version);
}

TEST(ConstantsTest, AudioSuffixes) {
    EXPECT_EQ(AudioFileSuffixes(), QStringList({"mp3", "wav", "flac", "ape", "m4a", "ogg", "mp4", "mp2"}));
    EXPECT_TRUE(IsAudioFileSuffix("MP3"));
    EXPECT_FALSE(IsAudioFileSuffix("aac"));
}

TEST(BeatInputTest, Rule) {
    struct Case {
        const char* text;
        int numerator;
        int denominator;
        bool replaced;
    };
    // Numerators are held to 1..32, so 33 gives 32 and both 0 and -4 give 1. A denominator outside
    // the supported list, or a missing one, becomes 4 and sets the flag; clamping the numerator
    // doesn't set it.
    for (const Case& c : {Case{"7/16", 7, 16, false}, Case{"7/32", 7, 4, true}, Case{"33/8", 32, 8, false},
                          Case{"0/8", 1, 8, false}, Case{"5/3", 5, 4, true}, Case{"4/", 4, 4, true},
                          Case{" 3/ -", 3, 4, true}, Case{"12.7/2", 12, 2, false}, Case{"-4/1", 1, 1, false}}) {
        const BeatInput input = ParseBeatInput(QString::fromUtf8(c.text));
        EXPECT_EQ(input.numerator, c.numerator) << c.text;
        EXPECT_EQ(input.denominator, c.denominator) << c.text;
        EXPECT_EQ(input.denominator_replaced, c.replaced) << c.text;
    }
    EXPECT_EQ(beat_denominator_message, "只支持1、2、4、8、16哦~");
}

TEST(ColorPaletteTest, CyclesPerKey) {
    ColorPalette palette;
    const QStringList& scheme = palette.Colors(false);
    ASSERT_EQ(scheme.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(palette.NextColor(-1), scheme.at(i));
    }
    EXPECT_EQ(palette.NextColor(-1), "#4E7985");
    EXPECT_EQ(scheme.at(9), "#8C9882");
    EXPECT_TRUE(palette.Colors(true).isEmpty());

    ColorPalette fresh;
    for (int i = 0; i < 3; ++i) {
        fresh.NextColor(-1);
    }
    // Key 7 starts at the first colour although key -1 has taken three, and key -1 then goes on
    // with its fourth.
    EXPECT_EQ(fresh.NextColor(7), "#4E7985");
    EXPECT_EQ(fresh.NextColor(-1), "#978E80");
}

}  // namespace
}  // namespace quorvel
