// The material road: after the login a person opens the material library from
// the tool bar, downloads the first accompaniment, previews it, brings it into
// the song by double click (taking its tempo), adds a rap track, downloads the
// rhythm pattern and drags it onto that track, and saves. The saved project is
// read back.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "road_fixture.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/tempo.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace quorvel::road {
namespace {

// One budget for a whole Download call, however many files it waits for.
constexpr int kDownloadMs = 20000;
constexpr int kSaveMs = 30000;
// After the file lies on disk the download's answer still has to reach the row.
constexpr int kAnswerSettleMs = 1000;
// The two values below are what the saved project must hold once it is read back.
constexpr int kPatternNotes = 16;
constexpr float kAccompanimentBpm = 88.0f;

class MaterialRoad : public RoadFixture {
protected:
    QString DataFile(const QString& folder, const QString& name) const {
        return home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/") + folder + QLatin1Char('/') + name;
    }
    // The probe's place for `query` once it knows one.
    EditorSession::Place PlaceOf(const QString& query, int timeout_ms = kReactMs) {
        // Asks again until the query has a non-empty rectangle, so a step can name something that
        // appears only after a delay. The time limit is checked after a query, so at least one
        // query is made even with a limit of 0.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            try {
                const EditorSession::Place place = Where(query);
                if (!place.rect.isEmpty()) {
                    return place;
                }
            } catch (const RoadFailure&) {
                // Early failures are swallowed because the item may not be there yet; past the
                // limit the probe's own failure goes on unchanged, keeping its message.
                if (clock.elapsed() > timeout_ms) {
                    throw;
                }
            }
            // Reached when the query failed within the limit or gave an empty rectangle, so an
            // item that never gets a size also ends the loop.
            if (clock.elapsed() > timeout_ms) {
                throw RoadFailure(QStringLiteral("nothing shows for ") + query);
            }
            QThread::msleep(200);
        }
    }
    // Presses the visible row button and waits until the files are on disk.
    void Download(const QStringList& files) {
        ClickWidget(QStringLiteral("play_btn_"));
        QElapsedTimer clock;
        clock.start();
        // The files are awaited in turn on the one clock: if the first takes 15 s, the second has
        // about 5 s left.
        for (const QString& file : files) {
            // A missing file has size 0 in QFileInfo, so this covers both absent and still empty
            // files. A new QFileInfo each time avoids a cached size.
            while (QFileInfo(file).size() <= 0) {
                if (clock.elapsed() > kDownloadMs) {
                    throw RoadFailure(QStringLiteral("never downloaded: ") + file);
                }
                QThread::msleep(100);
            }
        }
        QThread::msleep(kAnswerSettleMs);
    }
};

TEST_F(MaterialRoad, DownloadPreviewUseDragAndSave) {
    const QString saved_project = home_ + QStringLiteral("/material-road.qvp3");
    const QString accompaniment = DataFile(QStringLiteral("material_bgm"), QStringLiteral("替身伴奏.mp3"));
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "material-panel", [&] {
        ClickWidget(QStringLiteral("material_btn"));
        PlaceOf(QStringLiteral("widget quorvel__MaterialLibWidget"));
        PlaceOf(QStringLiteral("text 替身伴奏"));
    });

    Step(5, "download-and-preview", [&] {
        Download({accompaniment});
        editor_->Mark();
        ClickWidget(QStringLiteral("play_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^material preview playing %1$").arg(Regex(QStringLiteral("替身伴奏.mp3")))),
                         kReactMs, QStringLiteral("the preview"));
        Screenshot(StepScreen());
        // The picture is taken between the two clicks because the second one ends the preview, and
        // a later picture would not show it playing.
        step_screen_taken_ = true;
        editor_->Mark();
        ClickWidget(QStringLiteral("play_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^material preview stopped$")), kReactMs,
                         QStringLiteral("the preview's stop"));
    });

    Step(6, "use-accompaniment", [&] {
        editor_->Mark();
        hands_->DoubleClick(PlaceOf(QStringLiteral("text 替身伴奏")).Centre());
        WaitForActiveWindow(QStringLiteral("quorvel__ImportBgmDialog"));
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        editor_->WaitFor(Line(QStringLiteral("^edit 导入音频$")), kReactMs, QStringLiteral("the accompaniment"));
    });

    Step(7, "rap-track", [&] {
        editor_->Mark();
        ClickText(QStringLiteral("轨道"));
        WaitForWindow(QStringLiteral("QMenu"));
        editor_->Mark();
        ClickText(QStringLiteral("新建说唱轨"));
        // The pattern accepts any edit line, so the lookup of the track's row below is what shows
        // that the track is there.
        editor_->WaitFor(Line(QStringLiteral("^edit ")), kReactMs, QStringLiteral("the rap track"));
        PlaceOf(QStringLiteral("track 2"));
    });

    Step(8, "drag-pattern", [&] {
        ClickText(QStringLiteral("节奏型"));
        const QPoint from = PlaceOf(QStringLiteral("text 替身节奏")).Centre();
        // One press must bring both files, the MIDI and its WAV; the drag starts only when both
        // are on disk.
        Download({DataFile(QStringLiteral("material_beat"), QStringLiteral("替身节奏.mid")),
                  DataFile(QStringLiteral("material_audition"), QStringLiteral("替身节奏.wav"))});
        const QRect row = PlaceOf(QStringLiteral("track 2")).rect;
        // Three fifths along the row, at mid-height: a row with left 100 and width 500 gives x =
        // 100 + 1500 / 5 = 400.
        const QPoint to(row.left() + row.width() * 3 / 5, row.center().y());
        editor_->Mark();
        // The move is made in stages, since a drag starts only after the pointer has travelled
        // with the button down; the first 12 pixels exceed Qt's default start distance of 10. From
        // (100, 200) to (400, 600) the halfway point is (250, 400).
        hands_->Drag(from, {from + QPoint(12, 0), from + QPoint(40, 10), (from + to) / 2, to, to + QPoint(2, 0)}, 1);
        editor_->WaitFor(Line(QStringLiteral("^edit 导入midi$")), kReactMs, QStringLiteral("the pattern's drop"));
    });

    Step(9, "save", [&] {
        SaveNewWork(saved_project, kSaveMs);
    });
    // After a failed step the project may not have been saved, so nothing is read back.
    if (failed_) {
        return;
    }
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";

    WorksParseError error(WorksParseError::kNoError);
    const std::shared_ptr<Work> work = ProjectFileManager::Load(saved_project, &error);
    ASSERT_NE(work, nullptr) << error.ErrorText().toStdString();
    // Exactly one tempo means the accompaniment's replaced the song's instead of being added
    // beside it; it also makes index 0 valid below.
    ASSERT_EQ(work->tempo_count(), 1);
    // Exact comparison works here because 88 has an exact float representation.
    EXPECT_EQ(work->GetTempo(0)->bpm(), kAccompanimentBpm);
    QStringList audio_files;
    int rap_notes = 0;
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        // Both casts look at the same track: the first gives access to its patterns, the second
        // tells whether it is a rap track. Either may be null.
        const auto patterns = std::dynamic_pointer_cast<PatternTrack>(track);
        const auto sing = std::dynamic_pointer_cast<SingTrack>(track);
        // A track that holds no patterns gives an empty list and is passed over.
        for (const std::shared_ptr<Pattern>& pattern : patterns != nullptr ? patterns->patterns()
                                                                           : QList<std::shared_ptr<Pattern>>()) {
            if (const auto audio = std::dynamic_pointer_cast<AudioPattern>(pattern)) {
                audio_files.append(audio->audio_file_path());
            } else if (const auto sung = std::dynamic_pointer_cast<SingPattern>(pattern);
                       sung != nullptr && sing != nullptr && sing->is_rap_track()) {
                // Only notes on a rap track count, so a pattern dropped on another kind of track
                // leaves the sum at 0 and fails the last check.
                rap_notes += static_cast<int>(sung->notes().size());
            }
        }
    }
    // Stops the test on a mismatch, because the next line reads element 0.
    ASSERT_EQ(audio_files.size(), 1);
    EXPECT_TRUE(QFileInfo(audio_files[0]).size() > 0) << audio_files[0].toStdString();
    EXPECT_EQ(rap_notes, kPatternNotes);
}

}  // namespace
}  // namespace quorvel::road
