#include "works/project/lyric_readings.h"

namespace quorvel {

// Until the pinyin dictionary is part of the library, every character reads as
// unknown: the imports then keep the pronunciations they set themselves.
LyricReadings LyricReadings::Dictionary() {
    LyricReadings readings;
    readings.text_to_pinyin_list = [](const QString& text) {
        Q_UNUSED(text);
        return QList<QByteArray>();
    };
    readings.hanzi_to_pinyin = [](const QString&) { return QByteArray(); };
    return readings;
}

}  // namespace quorvel
