#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../core/support/core_test_support.h"
#include "models/service/track_module_service.h"
#include "network_test_support.h"
#include "util/singleton.h"
#include "view/dialog/dialog_seams.h"
#include "view/task/task_item.h"
#include "view/task/task_layout.h"
#include "view/task/task_model.h"

namespace quorvel {
namespace {

// Both jobs through the task list, the network provider and the web stand-in.
TEST(TaskJobsTest, BothJobsRunToTheirResultsAgainstTheStandin) {
    test::ScopedDataRoot root;
    test::StandinScope scope;
    ASSERT_TRUE(scope.Started());
    QStringList toasts;
    DialogSeams::Get().toast = [&toasts](int, const QString& text) { toasts.append(text); };
    TaskItem::SetCheckWaitMs(10);
    QTemporaryDir dir;
    auto write = [&dir](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    };
    const QString voice = write("voice.wav", "a sung take");
    const QString song = write("song.wav", "a whole song");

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
    ASSERT_TRUE(test::WaitUntil([&] { return !list.adding() && list.rows().isEmpty(); }, 15000)) << qPrintable(toasts.join('\n'));

    ASSERT_EQ(a2m.size(), 1);
    EXPECT_EQ(a2m[0].mid(1), (QVariantList{8, 3}));
    QFile midi(a2m[0][0].toString());
    ASSERT_TRUE(midi.open(QIODevice::ReadOnly));
    EXPECT_TRUE(midi.readAll().startsWith("MThd"));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(QFileInfo(split[0]).fileName(), "song_vocals.wav");
    EXPECT_EQ(QFileInfo(split[1]).fileName(), "song_bgm.wav");
    for (const QString& path : split) {
        QFile wav(path);
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        EXPECT_TRUE(wav.read(4) == "RIFF");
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
