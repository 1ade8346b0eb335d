#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "../core/support/core_test_support.h"
#include "models/service/track_module_service.h"
#include "network_test_support.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/task/task_item.h"
#include "view/task/task_layout.h"
#include "view/task/task_model.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/midi/midi_project_reader.h"

namespace quorvel {
namespace {

// Eight notes of 0.5 s after 0.5 s of silence, sine tones made by sox.
const QList<int> kMelody = {60, 62, 64, 65, 67, 69, 71, 72};

QString SoxMelody(const QString& path, const QString& volume) {
    QStringList arguments{"-n", "-r", "44100", "-c", "1", path, "synth", "0.5", "sine", "100", "vol", "0"};
    for (const int key : kMelody) {
        arguments << ":" << "synth" << "0.5" << "sine" << QString::number(440.0 * std::pow(2.0, (key - 69) / 12.0))
                  << "vol" << volume;
    }
    return QProcess::execute("sox", arguments) == 0 ? path : QString();
}

// Both jobs through the task list, the network provider and the web stand-in.
TEST(TaskJobsTest, BothJobsRunToTheirResultsAgainstTheStandin) {
    test::ScopedDataRoot root;
    test::StandinScope scope;
    ASSERT_TRUE(scope.Started());
    QStringList toasts;
    DialogSeams::Get().toast = [&toasts](int, const QString& text) { toasts.append(text); };
    // The stand-in's jobs really run: four checks a second apart give them time.
    TaskItem::SetCheckWaitMs(1000);
    QTemporaryDir dir;
    const QString voice = SoxMelody(dir.filePath("voice.wav"), "0.5");
    const QString song = SoxMelody(dir.filePath("song.wav"), "0.4");  // other bytes: a job of its own
    ASSERT_FALSE(voice.isEmpty() || song.isEmpty());

    QList<QVariantList> a2m;
    QStringList split;
    TrackModuleService* track = Singleton<TrackModuleService>::Instance();
    QObject::connect(track, &TrackModuleService::SnA2MTask,
                     [&a2m](QString midi, const float*, int size, const float*, int consonant_size) {
                         a2m.append({midi, size, consonant_size});
                     });
    QObject::connect(track, &TrackModuleService::SnWaveSplit, [&split](QString path) { split.append(path); });

    TaskLayout list(nullptr);
    list.AddTask(std::make_shared<TaskModel>("wav2midi", voice, "", "", "", true, 6.0F, nullptr));
    list.AddTask(std::make_shared<TaskModel>("wavsplit", song, dir.path(), "wav", "", true, 6.0F, nullptr));
    ASSERT_TRUE(test::WaitUntil([&] { return !list.adding() && list.rows().isEmpty(); }, 30000)) << qPrintable(toasts.join('\n'));

    // The sung take comes back as its notes, a pitch value per 10 ms of its 4.5 s.
    ASSERT_EQ(a2m.size(), 1);
    EXPECT_EQ(a2m[0].mid(1), (QVariantList{450, int(kMelody.size())}));
    QFile midi(a2m[0][0].toString());
    ASSERT_TRUE(midi.open(QIODevice::ReadOnly));
    const auto project = MidiProjectReader::Parse(midi.readAll(), 0, 0, 0, true, nullptr);
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->patterns.size(), 1);
    QList<int> keys;
    for (const std::shared_ptr<Note>& note : project->patterns[0]->notes()) {
        keys << note->key_index();
    }
    EXPECT_EQ(keys, kMelody);
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(QFileInfo(split[0]).fileName(), "song_vocals.wav");
    EXPECT_EQ(QFileInfo(split[1]).fileName(), "song_bgm.wav");
    for (const QString& path : split) {
        QFile wav(path);
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        EXPECT_TRUE(wav.read(4) == "RIFF");
        // 4.5 s of 16-bit mono at 44.1 kHz after a header of some 44 bytes.
        EXPECT_NEAR(double(wav.size()), 4.5 * 44100 * 2, 200);
    }
    EXPECT_TRUE(toasts.contains("转换完成： " + voice));
    EXPECT_TRUE(toasts.contains("分离完成： " + song));
    // Each file was uploaded once, after its first status query.
    int uploads = 0;
    for (const QJsonObject& request : scope.standin().RequestsTo("/utils/")) {
        uploads += request.value("parts").toArray().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(uploads, 2);
    TaskItem::SetCheckWaitMs(TaskItem::kCheckWaitMs);
    DialogSeams::Reset();
}

}  // namespace
}  // namespace quorvel
