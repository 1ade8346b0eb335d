/*
 * Defines constants shared across the program, the one modifiable string trace_id, and a check for
 * audio file suffixes derived from the file filter.
 */
#include "util/constants.h"

namespace quorvel {

const QStringList curve_names = {QStringLiteral("音高"), QStringLiteral("力度"), QStringLiteral("音量")};
const QStringList param_names = {QStringLiteral(" - "), QStringLiteral("力度"), QStringLiteral("音量")};
const QString audio_file_filter = QStringLiteral("*.mp3 *.wav *.flac *.ape *.m4a *.ogg *.mp4 *.mp2");
// ParseBeatInput accepts only these values, and beat_denominator_message spells out the same ones,
// so change both together.
const QList<int> beat_denominators = {1, 2, 4, 8, 16};
const QStringList reverb_preset_names = {QStringLiteral("厅堂1"), QStringLiteral("厅堂2"),
                                         QStringLiteral("板式1"), QStringLiteral("板式2"),
                                         QStringLiteral("房间1"), QStringLiteral("房间2")};
const QList<float> reverb_preset_db = {-18.0f, -15.0f, -25.0f, -17.0f, -15.0f, -12.0f};
const QVersionNumber project_version(3, 0, 3);
QString trace_id;

const QString untitled_pattern_name = QStringLiteral("未命名");
const QString beat_denominator_message = QStringLiteral("只支持1、2、4、8、16哦~");

QStringList AudioFileSuffixes() {
    // Each space-separated pattern loses its "*.", so "*.mp3" becomes "mp3".
    QStringList suffixes = audio_file_filter.split(QLatin1Char(' '));
    for (QString& suffix : suffixes) {
        suffix.remove(QStringLiteral("*."));
    }
    return suffixes;
}

bool IsAudioFileSuffix(const QString& suffix) {
    // Built once, on the first call. Suffixes are compared in lower case and without a dot: "MP3"
    // matches, ".mp3" does not.
    static const QStringList suffixes = AudioFileSuffixes();
    return suffixes.contains(suffix.toLower());
}

}  // namespace quorvel
