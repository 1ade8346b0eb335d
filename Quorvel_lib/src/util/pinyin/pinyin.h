#pragma once

// Lyric text to toneless pinyin and pinyin to the phone ids of the synthesis
// service, from the built-in dictionaries.
//
// The tables are loaded once per process from the built-in resources, by the
// start-up task (LoadPronunciationTables on a pool thread) or, should a
// conversion come first, by that conversion; every other conversion waits for
// the load to finish, so none reads a table that is still being filled.
// Lookups never fail loudly: unknown characters give "", unknown syllables or
// phone names give id 0.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QFuture>
#include <QString>

#include "util/pinyin/phone_map_loader.h"
#include "util/pinyin/pronunciation_tables.h"

namespace quorvel {

// Initial, first final and second final phone id; 0 means no phone.
using PhoneIds = std::array<std::int32_t, 3>;

// One toneless syllable per code point of the text ("" for a character without
// a reading), each character read in the context of the longest phrase it is in.
std::vector<std::string> TextToPinyinList(const QString& text);
// The syllable of the first character as read in context; "" for an empty text.
std::string HanziToPinyin(const QString& text);

// The three phone names of a toneless syllable, looked up exactly as given;
// three empty names when the syllable is unknown.
PhoneNames PinyinToPhoneNames(const std::string& syllable);
PhoneIds PhoneNamesToIds(const PhoneNames& names);
// The phone ids of the first character's syllable.
PhoneIds HanziToPhoneIds(const QString& text);
// The phone ids of a toneless syllable ("la" gives 73 17 17).
PhoneIds PinyinToPhoneIds(const QString& text);

// Reads the built-in character dictionary from memory, whatever the temporary
// folder is, and installs it as the shared dictionary. False when the read
// failed; the records read before a corrupt one stay installed.
bool LoadPinyinDictionary();

// The start-up load: the syllable map, the phone set and the dictionary from
// the built-in resources, in this order. Runs at most once per process; later
// calls return when that run has finished.
void LoadPronunciationTables();
// Runs LoadPronunciationTables on Qt's global pool.
QFuture<void> StartLoadingPronunciationTables();

}  // namespace quorvel
