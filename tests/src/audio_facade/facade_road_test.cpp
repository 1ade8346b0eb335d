#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "facade_fixture.h"
#include "models/account/user_account.h"
#include "models/provider/provider_type.h"
#include "synthesis_standin.h"
#include "util/pinyin/pinyin.h"
#include "view/edit/audio/playback_watcher.h"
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
};

TEST_F(FacadeRoadTest, ProjectRendersPlaysAndExportsWithSingingAndAccompaniment) {
    LoadPronunciationTables();
    ASSERT_TRUE(Singleton<UserAccount>::Instance()->ParseUserInfoReply(AccountReply()));
    ASSERT_TRUE(Singleton<SingerRegistry>::Instance()->Contains(QString::fromLatin1(UserWorkCenter::kDefaultSingerId)));

    const QString project = WriteProject(MakeTone(QStringLiteral("accompaniment.wav"), 4.0, kAccompanimentHz));
    UserWorkCenter* center = Singleton<UserWorkCenter>::Instance();
    const std::shared_ptr<Work> song = center->ParseWorkFile(project);
    ASSERT_NE(song, nullptr);
    center->SetCurrentWork(next_work_id++, song);
    StartPipeline();

    // Loading: the pipeline lets go of the previous work, the engine gets the tracks,
    // then the parameters are asked for.
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    QList<int> answers;
    QObject receiver;
    QObject::connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, &receiver,
                     [&](const WorkRenderingResponseEvent& event) { answers.append(event.type); });
    bridge->InitWorks();
    ASSERT_TRUE(test::WaitUntil([&] { return answers.contains(3); }, 10000));
    ASSERT_TRUE(test::WaitUntil([&] { return control->params_ready() && answers.contains(1); }, 20000));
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

}  // namespace
}  // namespace quorvel
