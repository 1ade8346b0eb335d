#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "facade_fixture.h"
#include "../view/undo/undo_fixture.h"
#include "models/account/user_account.h"
#include "models/provider/provider_type.h"
#include "synthesis_standin.h"
#include "util/pinyin/pinyin.h"
#include "view/edit/audio/playback_watcher.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "wave_analysis.h"
#include "works/bean/note.h"
#include "works/project/project_file_manager.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

constexpr int kTicksPerSecond = 960;  // at 120 bpm
constexpr int kMelody[] = {60, 64, 67};
constexpr double kFirstNoteAt = 0.5;  // seconds; each note lasts one second
constexpr double kAccompanimentHz = 3500.0;

// The account service's answer to a login, reduced to what registers the
// default singer.
QString AccountReply() {
    const QJsonObject singer{{"id", QString::fromLatin1(UserWorkCenter::kDefaultSingerId)},
                             {"font", QStringLiteral("road-font")},
                             {"name", QStringLiteral("默认歌手")}};
    const QJsonObject reply{{"access_token", "road-access"},
                            {"refresh_token", "road-refresh"},
                            {"user", QJsonObject{{"name", "Road"}, {"unionId", "road-union"}}},
                            {"singers", QJsonArray{singer}}};
    return QString::fromUtf8(QJsonDocument(reply).toJson());
}

// The program's main job without its GUI: a project with a sung melody and an
// accompaniment, rendered by the pipeline against the synthesis stand-in, played
// and exported to a WAV in which both are heard.
class FacadeRoadTest : public test::FacadeTest {
protected:
    // Logs in, opens the road project as the current work and starts the pipeline
    // against the stand-in.
    std::shared_ptr<Work> OpenRoadProject() {
        LoadPronunciationTables();
        EXPECT_TRUE(Singleton<UserAccount>::Instance()->ParseUserInfoReply(AccountReply()));
        EXPECT_TRUE(
            Singleton<SingerRegistry>::Instance()->Contains(QString::fromLatin1(UserWorkCenter::kDefaultSingerId)));
        const QString project = WriteProject(MakeTone(QStringLiteral("accompaniment.wav"), 4.0, kAccompanimentHz));
        UserWorkCenter* center = Singleton<UserWorkCenter>::Instance();
        const std::shared_ptr<Work> song = center->ParseWorkFile(project);
        if (song == nullptr) {
            ADD_FAILURE() << "the road project does not open";
            return nullptr;
        }
        center->SetCurrentWork(next_work_id++, song);
        StartPipeline();
        return HasFatalFailure() ? nullptr : song;
    }

    // Loading: the pipeline lets go of the previous work, the engine gets the
    // tracks, then the parameters are asked for. The answers' types go to `answers`.
    void LoadCurrentWork() {
        QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering,
                         &receiver, [this](const WorkRenderingResponseEvent& event) { answers.append(event.type); });
        bridge->InitWorks();
        ASSERT_TRUE(test::WaitUntil([&] { return answers.contains(3); }, 10000));
        ASSERT_TRUE(test::WaitUntil([&] { return control->params_ready() && answers.contains(1); }, 20000));
    }

    void TearDown() override {
        // The pipeline goes first: its tasks reach into the engine.
        Singleton<ModelProvider>::Instance()->SlRelease();
        test::WaitUntil([] { return false; }, 300);
        qunsetenv("QUORVEL_SYNTHESIS_URL");
        test::FacadeTest::TearDown();
    }

    QString WriteProject(const QString& accompaniment) {
        auto song = std::make_shared<Work>();
        song->AddTempo(0, 120.0f);
        song->AddBeat(0, 4, 4);
        song->AddTone(0, QStringLiteral("-"));
        song->set_duration(8 * kTicksPerSecond);
        auto voice = std::make_shared<SingTrack>(QStringLiteral("#4E7985"),
                                                 QString::fromLatin1(UserWorkCenter::kDefaultSingerId));
        song->AddTrack(voice);
        auto phrase = std::make_shared<SingPattern>(0, 6 * kTicksPerSecond);
        for (size_t i = 0; i < std::size(kMelody); ++i) {
            const int start = static_cast<int>((kFirstNoteAt + static_cast<double>(i)) * kTicksPerSecond);
            auto note = std::make_shared<Note>(start, kTicksPerSecond, kMelody[i]);
            // Its own pronunciation too: the constructor's "la" would be sung instead.
            note->set_lyric(QStringLiteral("a"));
            note->set_pronouncing(QStringLiteral("a"));
            phrase->AddNote(note);
        }
        voice->AddPattern(phrase);
        auto band = std::make_shared<AudioTrack>();
        song->AddTrack(band);
        band->AddPattern(std::make_shared<AudioPattern>(accompaniment, QStringLiteral("伴奏"), 0, 4 * kTicksPerSecond,
                                                        0, 4 * kTicksPerSecond));
        const QString path = folder.Path() + QStringLiteral("/路线.qvp3");
        EXPECT_TRUE(ProjectFileManager::Save(song, path));
        return path;
    }

    void StartPipeline() {
        ASSERT_TRUE(standin.Start());
        qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(standin.Address()));
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        QSignalSpy ready(bus, &ModelProvider::SnGrpcInitSuccess);
        bus->CreateProvider(kRenderingProvider, true);
        ASSERT_TRUE(test::WaitUntil([&] { return ready.count() == 1; }, 10000));
    }

    standin::SynthesisStandin standin;
    QList<int> answers;
    QObject receiver;
};

TEST_F(FacadeRoadTest, ProjectRendersPlaysAndExportsWithSingingAndAccompaniment) {
    const std::shared_ptr<Work> song = OpenRoadProject();
    ASSERT_NE(song, nullptr);

    LoadCurrentWork();
    ASSERT_FALSE(HasFatalFailure());
    for (const std::shared_ptr<Track>& track : song->tracks()) {
        EXPECT_GE(track->audio_track_id(), 0);
    }
    const auto* phrase = static_cast<const SingPattern*>(song->GetSingPatterns().first().get());
    ASSERT_GE(phrase->id.audio_pattern_id, 0);

    // Play: the singing is rendered and the watcher starts the transport.
    PlaybackWatcher watcher(control);
    answers.clear();
    control->Play();
    ASSERT_TRUE(test::WaitUntil([&] { return answers.contains(6); }, 30000)) << answers.size();
    EXPECT_FALSE(answers.contains(8));
    EXPECT_GE(answers.count(4), 1);
    EXPECT_GE(standin.CallsTo(QStringLiteral("FetchWave")).size(), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return context->isPlaying(); }, 5000));
    control->Pause();
    control->SetPlayState(false);

    // Export the mix of the first four seconds.
    const QString mix = folder.Path() + QStringLiteral("/导出.wav");
    QSignalSpy ended(control, &AudioControl::ExportAudioEnd);
    ASSERT_TRUE(control->ExportAudio({bridge->MasterNodeId()}, {mix.toUtf8().toStdString()}, {}, 2, 44100, 16, 0.0,
                                     4.0));
    ASSERT_TRUE(test::WaitUntil([&] { return ended.count() == 1; }, 20000));

    const test::MonoSamples wave = test::ReadWavFirstChannel(mix);
    ASSERT_EQ(wave.sample_rate, 44100);
    ASSERT_NEAR(static_cast<double>(wave.samples.size()), 4.0 * 44100, 44100 * 0.05);
    const auto window = static_cast<size_t>(0.4 * wave.sample_rate);
    for (size_t i = 0; i < std::size(kMelody); ++i) {
        SCOPED_TRACE(kMelody[i]);
        const auto first = static_cast<size_t>((kFirstNoteAt + static_cast<double>(i) + 0.3) * wave.sample_rate);
        const double expected = test::KeyToHz(kMelody[i]);
        // Within a third of a semitone of the note.
        EXPECT_NEAR(test::Fundamental(wave.samples, wave.sample_rate, first, window, 150.0, 500.0), expected,
                    expected * 0.02);
        EXPECT_GT(test::ToneMagnitude(wave.samples, wave.sample_rate, first, window, expected), 0.005);
        EXPECT_GT(test::ToneMagnitude(wave.samples, wave.sample_rate, first, window, kAccompanimentHz), 0.05);
    }
    // Before the first note only the accompaniment sounds.
    EXPECT_LT(test::ToneMagnitude(wave.samples, wave.sample_rate, 0, window, test::KeyToHz(kMelody[0])), 0.002);
    EXPECT_GT(test::ToneMagnitude(wave.samples, wave.sample_rate, 0, window, kAccompanimentHz), 0.05);
}

// The predicted pitch the piano roll draws follows the notes through the history:
// undoing every note clears it, redoing them brings it back, with no playback.
TEST_F(FacadeRoadTest, PredictedPitchFollowsTheNotesThroughUndoAndRedo) {
    const std::shared_ptr<Work> song = OpenRoadProject();
    ASSERT_NE(song, nullptr);
    auto phrase = std::static_pointer_cast<SingPattern>(song->GetSingPatterns().first());
    // The person writes the melody into an empty pattern, one note at a time.
    const QList<std::shared_ptr<Note>> melody = phrase->notes();
    for (const std::shared_ptr<Note>& note : melody) {
        phrase->RemoveNote(note);
    }
    LoadCurrentWork();
    ASSERT_FALSE(HasFatalFailure());

    test::NullUndoView view;
    UndoPresenter presenter(&view);
    presenter.InitSn();
    test::FakePianoState piano;
    piano.track = std::static_pointer_cast<SingTrack>(song->tracks().first());
    piano.pattern = phrase;
    UndoModuleService* hub = Singleton<UndoModuleService>::Instance();
    for (const std::shared_ptr<Note>& note : melody) {
        emit hub->PushCommand(new NoteChangedCmd(&piano, note));
    }
    ASSERT_EQ(phrase->note_count(), static_cast<int>(std::size(kMelody)));
    // What the note middles predict; -1 where nothing is known.
    const auto predicted = [&] {
        QList<float> values;
        for (const std::shared_ptr<Note>& note : melody) {
            values.append(song->CachedCurveValue(phrase->id, 0, note->start() + note->width() / 2));
        }
        return values;
    };
    const auto shown = [&] {
        QStringList texts;
        for (const float value : predicted()) {
            texts.append(QString::number(value));
        }
        return texts.join(QLatin1Char(' ')).toStdString();
    };
    const auto all = [&](const std::function<bool(float)>& holds) {
        const QList<float> values = predicted();
        return std::all_of(values.begin(), values.end(), holds);
    };
    const auto sung = [](float value) { return value > 0; };
    const auto unknown = [](float value) { return value <= 0; };
    control->RequestParameters(false);  // as the pitch mode does
    ASSERT_TRUE(test::WaitUntil([&] { return control->params_ready() && all(sung); }, 20000)) << shown();

    for (size_t i = 0; i < std::size(kMelody); ++i) {
        emit hub->Undo();
    }
    ASSERT_EQ(phrase->note_count(), 0);
    EXPECT_TRUE(test::WaitUntil([&] { return all(unknown); }, 10000)) << shown();
    EXPECT_EQ(presenter.stack()->index(), 0);

    for (size_t i = 0; i < std::size(kMelody); ++i) {
        emit hub->Redo();
    }
    ASSERT_EQ(phrase->note_count(), static_cast<int>(std::size(kMelody)));
    EXPECT_TRUE(test::WaitUntil([&] { return all(sung); }, 20000)) << shown();
    EXPECT_FALSE(control->IsPlaying());
}

}  // namespace
}  // namespace quorvel
