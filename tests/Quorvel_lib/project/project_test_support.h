/*
 * Supplies the project tests with ready inputs: a small protobuf model, whole-file read and write
 * helpers, and a pronunciation dictionary held in memory. The dictionary hands out an object with
 * two callbacks that share one lookup. Only the list callback is counted, so a test can tell how
 * often a whole text was read.
 */
#pragma once

#include "quorvel_model.pb.h"
#include "works/project/lyric_readings.h"

#include <QFile>
#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

// A current-format model that loads: version 3.0.3, 120 bpm at 0, 4/4 at bar 0.
inline proto::AppModel MinimalModel() {
    proto::AppModel model;
    model.set_version("3.0.3");
    model.set_piano_cells(8);
    // Tempo is stored in hundredths of a bpm, so 12000 is 120 bpm; the position keeps its default.
    model.add_tempo_list()->set_tempo(12000);
    proto::SongBeat* beat = model.add_beat_list();
    beat->mutable_beat_size()->set_numerator(4);
    beat->mutable_beat_size()->set_denominator(4);
    model.mutable_master()->set_volume(1.0f);
    return model;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A pronunciation dictionary of a few characters with one phrase, enough to tell
// a reading in context ("银行" → yin hang) from one alone (行 → xing).
struct FakeReadings {
    int list_calls = 0;

    // The list callback captures this, so the FakeReadings must outlive the result and stay at the
    // same address.
    LyricReadings Make() {
        LyricReadings readings;
        readings.text_to_pinyin_list = [this](const QString& text) {
            ++list_calls;
            return List(text);
        };
        readings.hanzi_to_pinyin = [](const QString& text) {
            const std::vector<std::string> list = List(text);
            return list.empty() ? std::string() : list.front();
        };
        return readings;
    }

    static std::vector<std::string> List(const QString& text) {
        static const QHash<uint, std::string> kChars = {
            {U'你', "ni"}, {U'好', "hao"}, {U'行', "xing"}, {U'银', "yin"}, {U'啦', "la"}, {U'我', "wo"},
        };
        const QList<uint> points = text.toUcs4();
        std::vector<std::string> out;
        for (qsizetype i = 0; i < points.size(); ++i) {
            // Looks one character ahead: 银行 gives yin, hang, and the extra ++i keeps 行 from being
            // read a second time as xing.
            if (points[i] == U'银' && i + 1 < points.size() && points[i + 1] == U'行') {
                out.insert(out.end(), {"yin", "hang"});
                ++i;
            } else {
                // A character outside the table adds an empty string, so the list still has an
                // entry for it.
                out.push_back(kChars.value(points[i]));
            }
        }
        return out;
    }
};

}  // namespace quorvel::testing
