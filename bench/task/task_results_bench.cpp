// Reading a voice-to-MIDI result of 60,000 pitch values (about ten minutes of
// curve at 100 values a second) and writing its MIDI file: the work the
// analysis does off the GUI thread before the track view gets the result.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "view/task/task_results.h"

namespace {

void BM_ParseVoiceToMidiResult(benchmark::State& state) {
    QTemporaryDir dir;
    QJsonArray pitch;
    for (int i = 0; i < 60000; ++i) {
        pitch.append(110.0 + (i % 500) * 0.37);
    }
    QJsonArray consonants;
    for (int i = 0; i < 600; ++i) {
        consonants.append(0.05);
    }
    // 600 notes on one track, as many as the consonant lengths.
    QByteArray track;
    for (int i = 0; i < 600; ++i) {
        const char key = char(48 + i % 24);
        track += QByteArray("\x00\x90", 2) + key + char(100) + QByteArray("\x60\x80", 2) + key + char(0);
    }
    track += QByteArray("\x00\xff\x2f\x00", 4);
    const auto size = static_cast<quint32>(track.size());
    QByteArray length;
    for (const int shift : {24, 16, 8, 0}) {
        length.append(char((size >> shift) & 0xff));
    }
    const QByteArray midi = QByteArray("MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk", 18) + length + track;
    const QString json = dir.filePath("result.json");
    QFile file(json);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{"file_midi", QString::fromLatin1(midi.toBase64())},
                                         {"pitch", pitch},
                                         {"consonant_dur", consonants}})
                   .toJson(QJsonDocument::Compact));
    file.close();
    const QString out = dir.filePath("result.mid");
    for (auto _ : state) {
        const quorvel::VoiceToMidiResult result = quorvel::ParseVoiceToMidiResult(json, out, true);
        if (!result.ok || result.pitch.size() != 60000) {
            state.SkipWithError("the result did not parse");
        }
        benchmark::DoNotOptimize(result.pitch.data());
    }
}
BENCHMARK(BM_ParseVoiceToMidiResult)->Unit(benchmark::kMillisecond);

}  // namespace
