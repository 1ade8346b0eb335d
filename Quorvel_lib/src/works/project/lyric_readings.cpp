/*
 * Binds the pinyin functions to the look-ups in member order.
 */
#include "works/project/lyric_readings.h"

#include "util/pinyin/pinyin.h"

namespace quorvel {

LyricReadings LyricReadings::Dictionary() {
    return LyricReadings{&TextToPinyinList, &HanziToPinyin};
}

}  // namespace quorvel
