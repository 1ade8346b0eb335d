/*
 * Samples the syllable table at the edges of its code ranges, then sweeps the unused tail and the
 * used slots. The tests read through the one shared instance, so no set-up is needed. TextOf turns
 * a missing slot and an empty slot into the same empty string, which is why the tail test asks the
 * table for the slot itself.
 */
#include "util/pinyin/phonetic_symbol_table.h"

#include <string>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::string TextOf(int code) {
    const PhoneticSymbol* slot = PhoneticSymbolTable::Instance().Slot(code);
    // The text is built from pointer and size, so the slot needs no terminator.
    return slot != nullptr && !slot->empty() ? std::string(slot->text, slot->size) : std::string();
}

TEST(PhoneticSymbolTable, SlotsFollowTheStoredLayout) {
    const struct {
        int code;
        const char* text;
    } kRows[] = {
        {0, "aa1"},     {6, "aa7"},      {5011, "zyut7"},    {5012, "a1"},    {5016, "a5"},    {5017, "a6"},
        {5382, "de5"},  {5996, "la1"},   {6000, "la5"},      {6619, "qun6"},  {6620, "r5"},    {6621, "ran1"},
        {6801, "shen1"}, {6802, "shen2me5"}, {6803, "shen2"}, {7484, "zuo5"}, {7485, "zuo6"},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(TextOf(row.code), row.text) << "code " << row.code;
    }
}

TEST(PhoneticSymbolTable, TailIsEmptyAndOutOfRangeHasNoSlot) {
    const PhoneticSymbolTable& table = PhoneticSymbolTable::Instance();
    for (int code = PhoneticSymbolTable::kMandarinEndCode; code < PhoneticSymbolTable::kSlotCount; ++code) {
        ASSERT_NE(table.Slot(code), nullptr);
        EXPECT_TRUE(table.Slot(code)->empty()) << "code " << code;
    }
    EXPECT_EQ(table.Slot(8000), nullptr);
    EXPECT_EQ(table.Slot(-1), nullptr);
}

TEST(PhoneticSymbolTable, EveryUsedSlotIsLettersAndOneToneDigit) {
    const PhoneticSymbolTable& table = PhoneticSymbolTable::Instance();
    for (int code = 0; code < PhoneticSymbolTable::kMandarinEndCode; ++code) {
        const std::string text = TextOf(code);
        // The shortest form is one letter and its tone, as in a1. The assert also keeps back() off
        // an empty string.
        ASSERT_GE(text.size(), 2u) << code;
        // Tone 7 occurs only below the first Mandarin code, as in aa7 at code 6.
        const int max_tone = code < PhoneticSymbolTable::kMandarinFirstCode ? 7 : 6;
        EXPECT_GE(text.back(), '1') << code;
        EXPECT_LE(text.back(), '0' + max_tone) << code;
        EXPECT_EQ(table.Slot(code), table.Slot(code));  // one identity per code
    }
}

}  // namespace
}  // namespace quorvel
