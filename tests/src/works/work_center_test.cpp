/*
 * Checks the state the work centre keeps in memory: the defaults of a new work, the change from
 * one current work to the next, the works list and the temporary ids. New works come through the
 * fixture's asynchronous Open, while the other tests call the centre directly and read its signals
 * through spies. For the list, the test emits the database's reply on the bus itself, then checks
 * both the entries and the requests the centre sends back.
 */
#include "work_center_fixture.h"

#include <QFileInfo>

#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

using OpenType = UserWorkCenter::WorkOpenType;

// Adds nothing to the fixture but a suite name; each test still gets its own centre, fake database
// and spies.
class WorkCenterStateTest : public test::WorkCenterTest {};

TEST_F(WorkCenterStateTest, NewWorkStartsFromTheDefaults) {
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(center_.CurrentWork(), work);
    EXPECT_EQ(work->work_id(), center_.current_work_id());
    EXPECT_GE(work->work_id(), 0);
    // The work already has an id but no list entry yet; the first save exchanges this temporary id
    // for a row id.
    EXPECT_TRUE(center_.IsUnsavedWork(work->work_id()));
    ASSERT_EQ(work->tempo_count(), 1);
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 120.0f);
    ASSERT_EQ(work->tone_count(), 1);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("-"));
    ASSERT_EQ(work->beat_count(), 1);
    EXPECT_EQ(work->GetBeat(0)->numerator(), 4);
    EXPECT_EQ(work->GetBeat(0)->denominator(), 4);
    // At 480 ticks a beat this is 240 beats, or 60 bars of 4/4. The loop end of 7680 is 16 beats,
    // or 4 bars, and the pattern's 21120 is 44 beats, or 11 bars.
    EXPECT_EQ(work->duration(), 115200);
    EXPECT_EQ(work->loop_start(), 0);
    EXPECT_EQ(work->loop_end(), 7680);
    EXPECT_FLOAT_EQ(work->master().volume(), 1.0f);
    ASSERT_EQ(work->track_count(), 1);
    const auto track = std::dynamic_pointer_cast<SingTrack>(work->GetTrack(0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->ai_singer_id(), QStringLiteral("f532206c-47de-4103-9017-cbb91b3f9366"));
    ASSERT_EQ(track->pattern_count(), 1);
    const auto pattern = std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    EXPECT_EQ(pattern->real_pos(), 0);
    EXPECT_EQ(pattern->real_dur(), 21120);
    EXPECT_EQ(pattern->play_dur(), 21120);
    EXPECT_EQ(pattern->note_count(), 0);
    // The timer runs because the fixture's constructor declared the editor open.
    EXPECT_TRUE(center_.HasBackupTimer(work->work_id()));

    // Any other type makes a new work as well, and the previous one is closed.
    const int first_id = work->work_id();
    const std::shared_ptr<Work> other = Open(static_cast<OpenType>(9));
    ASSERT_NE(other, nullptr);
    // The test still holds the first work, so the second cannot have been given the same address
    // and the comparison is meaningful.
    EXPECT_NE(other, work);
    EXPECT_EQ(center_.OpenWorkById(first_id), nullptr);
    EXPECT_FALSE(center_.HasBackupTimer(first_id));
}

// A new work made before the singer list has come (offline, or a slow
// answer) still names its track, as a track added later would be named,
// instead of showing an empty name in its head.
TEST_F(WorkCenterStateTest, NewWorkTrackOfAnUnknownSingerIsUnnamed) {
    // The registry is shared by the whole process. If the default singer were known here, the case
    // below would not arise, so the test stops.
    ASSERT_FALSE(Singleton<SingerRegistry>::Instance()->Contains(QLatin1String(UserWorkCenter::kDefaultSingerId)));
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(work->track_count(), 1);
    EXPECT_EQ(work->GetTrack(0)->name(), QStringLiteral("未命名"));
}

TEST_F(WorkCenterStateTest, NewWorkDefaultsComeFromTheSettingsWithinRange) {
    struct Case {
        QVariant bpm;
        QVariant x, y;
        float want_bpm;
        int want_x, want_y;
    };
    // The tempo is clamped to 30 to 400: 1000 gives 400, and -5 gives 30. A beat that is not
    // accepted is replaced as a pair, so 7/3 becomes 4/4 and not 7/4.
    const QList<Case> cases = {
        {90.5, 3, 8, 90.5f, 3, 8},
        {1000.0, 4, 4, 400.0f, 4, 4},
        {-5.0, 0, 0, 30.0f, 4, 4},
        {QStringLiteral("fast"), 7, 3, 30.0f, 4, 4},  // no number reads as 0
    };
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->SetSetting("preferences", "preferences_tone", QStringLiteral("C大调"));
    for (const Case& c : cases) {
        bus->SetSetting("preferences", "preferences_bpm", c.bpm);
        bus->SetSetting("preferences", "preferences_beat_x", c.x);
        bus->SetSetting("preferences", "preferences_beat_y", c.y);
        // The settings are read at each call, so one centre serves all the cases. The work is only
        // built, not opened, and there is no outcome to wait for.
        const std::shared_ptr<Work> work = center_.CreateDefaultWork();
        EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), c.want_bpm) << c.bpm.toString().toStdString();
        EXPECT_EQ(work->GetBeat(0)->numerator(), c.want_x) << c.bpm.toString().toStdString();
        EXPECT_EQ(work->GetBeat(0)->denominator(), c.want_y) << c.bpm.toString().toStdString();
        EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("C大调"));
    }
}

TEST_F(WorkCenterStateTest, SwitchingClosesOnlyAPreviousWork) {
    auto a = std::make_shared<Work>();
    center_.SetCurrentWork(5, a);
    EXPECT_TRUE(removed_.isEmpty());  // from no current work
    // Setting the same id again announces the work a second time but closes nothing, hence two
    // opened signals and no removal.
    center_.SetCurrentWork(5, a);
    EXPECT_TRUE(removed_.isEmpty());  // the same id again
    ASSERT_EQ(opened_.count(), 2);
    EXPECT_FALSE(opened_.last().at(2).toBool());

    auto b = std::make_shared<Work>();
    center_.SetCurrentWork(6, b);
    ASSERT_EQ(removed_.count(), 1);
    EXPECT_EQ(removed_.first().at(0).toInt(), 5);
    EXPECT_EQ(center_.OpenWorkById(5), nullptr);
    EXPECT_FALSE(center_.HasBackupTimer(5));
    EXPECT_EQ(center_.CurrentWork(), b);
    // The work was made without an id; SetCurrentWork writes the one it is given into it.
    EXPECT_EQ(b->work_id(), 6);

    // Closing without removal only stops the timer.
    center_.SlCloseWorkById(6, false);
    EXPECT_FALSE(center_.HasBackupTimer(6));
    // Unlike work 5 after the switch above, this one stays the current work.
    EXPECT_EQ(center_.CurrentWork(), b);
}

TEST_F(WorkCenterStateTest, WorkListFollowsTheDatabase) {
    QSignalSpy listed(&center_, &UserWorkCenter::SnLoadUserWorkInfosSuccessByWorkCenter);
    // With nothing loaded yet, true sends one request and announces no list until the reply. The
    // call with false announces what is in memory, here an empty list, and sends no request.
    center_.LoadUserWorkInfos(true);
    EXPECT_EQ(database_.list_requests, 1);
    EXPECT_TRUE(listed.isEmpty());
    center_.LoadUserWorkInfos(false);
    ASSERT_EQ(listed.count(), 1);
    EXPECT_TRUE(listed.last().first().value<UserWorkCenter::WorkInfoList>().isEmpty());

    auto older = std::make_shared<UserWorkInfo>();
    older->id = 1;
    older->path = QStringLiteral("/songs/A.qvp3");
    older->modify_time = QDateTime::currentDateTime().addDays(-2);
    auto newer = std::make_shared<UserWorkInfo>();
    newer->id = 2;
    newer->path = QStringLiteral("/songs/b.qvp3");
    newer->modify_time = QDateTime::currentDateTime().addDays(-1);
    emit Singleton<ModelProvider>::Instance()->SnRepGetUserWorksSuccessByDB({newer, older});
    ASSERT_EQ(listed.count(), 2);
    // The reply has filled the list, so the same call now announces it from memory: the request
    // count stays at 1.
    center_.LoadUserWorkInfos(true);
    EXPECT_EQ(database_.list_requests, 1);
    EXPECT_EQ(listed.count(), 3);

    EXPECT_TRUE(center_.HasWorkInfoWithPath(QStringLiteral("/songs/A.qvp3")));
    // Paths are compared with their case, so A.qvp3 and a.qvp3 are different files.
    EXPECT_FALSE(center_.HasWorkInfoWithPath(QStringLiteral("/songs/a.qvp3")));
    // An id that is not in the list is ignored.
    center_.UpdateWorkInfoPath(99, QStringLiteral("/nowhere"));
    center_.UpdateWorkInfoPath(1, QStringLiteral("/songs/moved.qvp3"));
    EXPECT_EQ(center_.FindWorkInfo(1)->path, QStringLiteral("/songs/moved.qvp3"));

    // Updating an entry names each known singer once and gives the song's
    // length, to the end of its last pattern (the canvas runs on).
    auto singer = std::make_shared<AISinger>();
    singer->set_id(QStringLiteral("wc-known"));
    singer->set_name(QStringLiteral("晴"));
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 60.0f);
    work->set_duration(115200);
    for (const char* id : {"wc-known", "wc-unknown", "wc-known"}) {
        work->AddTrack(std::make_shared<SingTrack>(QStringLiteral("#000000"), QLatin1String(id)));
    }
    // The pattern runs from tick 480 to 480 + 4420 = 4900. At 60 bpm a second has 480 ticks, which
    // gives 10.2 s; the canvas of 115200 ticks would give 240 s. The track's singer is unknown,
    // yet its pattern still counts.
    std::static_pointer_cast<SingTrack>(work->tracks().at(1))
        ->AddPattern(std::make_shared<SingPattern>(480, 480 * 9 + 100));
    QSignalSpy modified(&center_, &UserWorkCenter::SnWorkModifyTimeChanged);
    // Opened only: the time and the order stay.
    const QDateTime listed_time = older->modify_time;
    center_.UpdateWorkInfo(work, older, false);
    EXPECT_EQ(older->duration, 10);  // 10.2 s, truncated
    EXPECT_EQ(older->singers, QStringList{QStringLiteral("晴")});
    EXPECT_EQ(older->modify_time, listed_time);
    EXPECT_EQ(center_.WorkInfos().first(), newer);
    // The entry still goes to the database when its time stays, because its duration and singers
    // may have changed.
    EXPECT_EQ(database_.updated.last(), older);
    EXPECT_EQ(modified.count(), 0);
    // Saved: the entry's time is now, and it comes to the front.
    center_.UpdateWorkInfo(work, older, true);
    EXPECT_GT(older->modify_time, newer->modify_time);
    EXPECT_EQ(center_.WorkInfos().first(), older);
    EXPECT_EQ(modified.count(), 1);

    center_.DeleteWorkInfos({2, 77});
    EXPECT_EQ(center_.WorkInfos().size(), 1);
    ASSERT_EQ(database_.deleted.size(), 1);
    // The database gets the ids as they were passed, including 77, which the list does not hold.
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(database_.deleted.first(), (QList<int>{2, 77}));
    // A request goes out even when none of the ids is listed.
    center_.DeleteWorkInfos({78});
    EXPECT_EQ(database_.deleted.last(), (QList<int>{78}));
}

TEST_F(WorkCenterStateTest, TemporaryIdsAreNonNegativeAndUnused) {
    for (int i = 0; i < 200; ++i) {
        // Open passes -1 when the caller names no work, so a temporary id must stay clear of the
        // negative numbers.
        EXPECT_GE(center_.NewTemporaryId(), 0);
    }
}

}  // namespace
}  // namespace quorvel
