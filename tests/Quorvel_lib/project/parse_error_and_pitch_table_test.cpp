/*
 * Checks two lookups, from load error code to message and from pitch name to MIDI key. Both answer
 * unknown input with a neutral value, empty text or key 0.
 */
#include "works/project/pitch_table.h"
#include "works/project/works_parse_error.h"

#include <gtest/gtest.h>

namespace {

using quorvel::PitchTable;
using quorvel::WorksParseError;

TEST(WorksParseError, EveryCodeHasItsText) {
    const std::pair<int, const char*> cases[] = {
        {0, "没有错误"},      {1, "文件不存在"},   {2, "文件打开失败"}, {3, "json解析失败"},
        {4, "不存在note"},    {5, "proto解析错误"}, {6, "版本不匹配"},   {7, "BPM不符合规范"},
        {8, "未知错误"},      {9, ""},             {-1, ""},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(WorksParseError(code).ErrorText(), QString::fromUtf8(text)) << code;
    }
    WorksParseError copy(3);
    copy = WorksParseError(7);
    EXPECT_EQ(copy.error_code, 7);
}

// A key is 12 times the octave plus one, plus the semitone: A4 is 60 + 9 = 69. Key 0 is both C-1
// and the answer for an unknown name.
TEST(PitchTable, NamesMapToMidiKeys) {
    const PitchTable table;
    const std::pair<const char*, int> cases[] = {
        {"C-1", 0}, {"C4", 60}, {"A4", 69}, {"C5", 72}, {"G9", 127}, {"B3", 59},
        {"C#4/Db4", 61}, {"Db4", 0}, {"c4", 0}, {"A10", 0}, {"", 0},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(table.NameToKey(QString::fromUtf8(name)), key) << name;
    }
}

}  // namespace
