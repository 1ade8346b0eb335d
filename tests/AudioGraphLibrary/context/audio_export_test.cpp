// Export through the writer thread, with the engine put back afterwards.
#include "export_fixture.h"

#include "audio/ai/fragment.h"
#include "audio/limiter/peak_limiter_node.h"

#include <algorithm>
#include <filesystem>

namespace context_test {
namespace {

using media_test::Probe;
using media_test::TempDir;

// 2 s at 44100 Hz must give exactly 88200 samples, not a count rounded up to whole blocks.
TEST_F(ExportTest, MixEndsExactlyAtTheRequestedEnd) {
    const std::string path = dir.File("mix.wav");
    ASSERT_TRUE(ExportMix(path, 16, 0.0, 2.0));
    // The export runs on after the call returns, with the engine stopped for as long as it lasts.
    EXPECT_TRUE(context->isExporting());
    EXPECT_FALSE(context->isStarted());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_on, message_thread);
    EXPECT_EQ(Probe(path, "stream=duration_ts"), "88200");
    EXPECT_EQ(Probe(path, "stream=codec_name"), "pcm_s16le");
    EXPECT_FALSE(context->isExporting());
    // The engine is running again by the time the end has been reported.
    EXPECT_TRUE(context->isStarted());
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(progress_values.empty());
    // The first report comes after one block of 256 samples, about 0.003 of the whole.
    EXPECT_NEAR(progress_values.front(), 256.0 / 88200.0, 1e-9);
    EXPECT_DOUBLE_EQ(progress_values.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress_values.begin(), progress_values.end()));
}

// At another rate than the engine's the file still holds the whole range: the
// resampler's last few samples were left in it, a 48 kHz file ending short.
TEST_F(ExportTest, AnExportAtAnotherRateHoldsTheWholeRange) {
    for (const char* name : {"mix48.wav", "mix48.m4a"}) {
        SCOPED_TRACE(name);
        // The count is cleared so that the wait below is for this round's end and not the previous
        // one's.
        ends = 0;
        const std::string path = dir.File(name);
        // The last letter of the name tells the two formats apart; the same argument is 16 for the
        // wav and 128000 for the m4a.
        ASSERT_TRUE(context->exportTracksSeparately({context->getMasterNodeId()}, {path}, {}, 2, 48000,
                                                    std::string(name).back() == 'v' ? 16 : 128000, 0.0, 2.0));
        ASSERT_TRUE(WaitForEnd());
        if (std::string(name).back() == 'v') {
            // 2 s at 48 kHz. The wav can be checked to the sample, while the compressed file gets
            // a tolerance of 0.03 s.
            EXPECT_EQ(Probe(path, "stream=duration_ts"), "96000");
        } else {
            EXPECT_NEAR(media_test::ProbeDuration(path), 2.0, 0.03);
        }
    }
}

// The export starts at 10 s and lasts 2 s, so the file has 88200 samples. Progress measured from
// the start of the song would begin near 0.83 instead of below 0.01.
TEST_F(ExportTest, LaterStartCountsProgressFromTheStartAndWrites24Bit) {
    const std::string path = dir.File("late.wav");
    ASSERT_TRUE(ExportMix(path, 24, 10.0, 2.0));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Probe(path, "stream=codec_name"), "pcm_s24le");
    EXPECT_EQ(Probe(path, "stream=duration_ts"), "88200");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_LT(progress_values.front(), 0.01);
}

TEST_F(ExportTest, SecondExportIsRefusedAndCancelLeavesNoFile) {
    const std::string path = dir.File("long.wav");
    const std::string other = dir.File("other.wav");
    // At 3000 s the first export is still running when the second is asked for.
    ASSERT_TRUE(ExportMix(path, 16, 0.0, 3000.0));
    media_test::LogCapture log;
    EXPECT_FALSE(ExportMix(other, 16, 0.0, 1.0));
    EXPECT_TRUE(log.Contains("Export audio failed", google::GLOG_ERROR));
    context->cancelExport();
    // Checked without pumping: once cancelExport() returns, the export is over and the engine runs
    // again.
    EXPECT_FALSE(context->isExporting());
    EXPECT_TRUE(context->isStarted());
    // Leaves time for a late end report, since a cancelled export must not send one.
    PumpFor(100);
    EXPECT_EQ(ends.load(), 0);
    // Neither a partial file of the cancelled export nor anything from the refused one may remain.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(ExportTest, RangeAndTrackListAreChecked) {
    const std::string path = dir.File("x.wav");
    // A start of 3600.5 s is refused, and so is a length of zero.
    EXPECT_FALSE(ExportMix(path, 16, 3600.5, 1.0));
    EXPECT_FALSE(ExportMix(path, 16, 0.0, 0.0));
    media_test::LogCapture log;
    // An empty track list and an id without a node are both turned down before the engine enters
    // the exporting state.
    EXPECT_FALSE(context->exportTracksSeparately({}, {}, {}, 2, 44100, 16, 0.0, 1.0));
    EXPECT_FALSE(context->exportTracksSeparately({999}, {path}, {}, 2, 44100, 16, 0.0, 1.0));
    EXPECT_TRUE(log.Contains("Export audio failed", google::GLOG_ERROR));
    EXPECT_FALSE(context->isExporting());
    // A file that cannot be opened ends the export at once.
    EXPECT_FALSE(ExportMix(dir.File("missing/x.wav"), 16, 0.0, 1.0));
    EXPECT_FALSE(context->isExporting());
    // The failed open must also have restarted the engine.
    EXPECT_TRUE(context->isStarted());
}

// Exports a singer and a raw audio track in one run. Paths pair with ids by position, and each
// file covers the full 2 s.
TEST_F(ExportTest, SeparateTracksGetTheirOwnFiles) {
    const std::string source = dir.File("source.wav");
    media_test::MakeTone(source, 3.0, 44100, 2);
    const int singer = context->addTrack(0);
    const int raw = context->addTrack(1);
    ASSERT_GT(context->addRawAudioPattern(raw, 0, 3, 0, 3, source), 0);
    const int64_t pattern = context->addAISingerPattern(singer, 0, 3, 0, 3);
    const std::vector<uint8_t> wave = media_test::ReadBytes(source);
    ASSERT_GT(context->addAISingerFragment(
                  singer, pattern,
                  std::make_shared<audio::Fragment>(wave.data(), static_cast<int64_t>(wave.size()), 0.0, 2.0, 0.0,
                                                    0.0, 0.0, 0.0, 44100)),
              0);
    const std::string singer_file = dir.File("singer.wav");
    const std::string raw_file = dir.File("raw.wav");
    ASSERT_TRUE(context->exportTracksSeparately({singer, raw}, {singer_file, raw_file}, {}, 2, 44100, 16, 0.0, 2.0));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Probe(singer_file, "stream=duration_ts"), "88200");
    EXPECT_EQ(Probe(raw_file, "stream=duration_ts"), "88200");
    // The source and the two exports make three, so no temporary file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 3);
}

// A singing track with a reverb, exported twice with playback in between: the
// reverb and the limiter start from silence at each export, so whatever played
// before leaves no tail in the file and the two files are the same bytes.
TEST_F(ExportTest, ExportWithAReverbIsTheSameFileEveryTime) {
    const int singer = AddSingingTrackWithReverb("voice.wav", 440);
    ASSERT_GE(singer, 0);
    // Each preset is compared with itself: two takes, each after fresh playback.
    for (int preset = 0; preset < 6; ++preset) {
        SCOPED_TRACE(preset);
        context->SetPresetReverb(singer, preset, -3.0f);
        std::vector<std::vector<uint8_t>> files;
        for (int take = 0; take < 2; ++take) {
            // Sound first, so the reverb holds a tail when the export begins.
            context->seek(0.5);
            context->startBeat();
            PumpFor(300);
            context->stopBeat();
            const std::string path = dir.File("take" + std::to_string(preset) + std::to_string(take) + ".wav");
            ends = 0;
            ASSERT_TRUE(ExportMix(path, 24, 0.0, 2.5));
            ASSERT_TRUE(WaitForEnd());
            files.push_back(media_test::ReadBytes(path));
        }
        // A wav header alone is 44 bytes, so this rules out two files that match only because they
        // hold no sound.
        ASSERT_GT(files[0].size(), 44u);
        EXPECT_TRUE(files[0] == files[1]);
    }
}

// Singing tracks with their reverbs on are rendered side by side on the
// writer's helpers; the file is the one the writer makes rendering them in turn.
TEST_F(ExportTest, SingingTracksRenderedSideBySideGiveTheSameFile) {
    // Each track gets its own preset and tone (300, 470 and 640), so mixing up their outputs would
    // change the bytes.
    const std::vector<int> presets = {0, 2, 5};
    for (size_t t = 0; t < presets.size(); ++t) {
        const int singer =
            AddSingingTrackWithReverb("voice" + std::to_string(t) + ".wav", 300 + 170 * static_cast<int>(t));
        ASSERT_GE(singer, 0);
        context->SetPresetReverb(singer, presets[t], -3.0f);
    }
    std::vector<std::vector<uint8_t>> files;
    // With 0 helpers the writer renders alone, which gives the reference file; the run with 2 must
    // match it.
    for (int helpers : {0, 2}) {
        SCOPED_TRACE(helpers);
        context->getExportWriter().setMaxHelpers(helpers);
        const std::string path = dir.File("helpers" + std::to_string(helpers) + ".wav");
        ends = 0;
        ASSERT_TRUE(ExportMix(path, 24, 0.0, 2.5));
        ASSERT_TRUE(WaitForEnd());
        files.push_back(media_test::ReadBytes(path));
    }
    context->getExportWriter().setMaxHelpers(-1);
    ASSERT_GT(files[0].size(), 44u);
    EXPECT_TRUE(files[0] == files[1]);
}

// Playback and the metronome are on when the export begins. The metronome is silenced for the
// export, and both come back afterwards.
TEST_F(ExportTest, PlaybackAndMetronomeResumeAfterTheExport) {
    context->seek(4.0);
    context->startMetronome();
    context->startBeat();
    PumpFor(100);
    ASSERT_TRUE(ExportMix(dir.File("mix.wav"), 16, 0.0, 1.0));
    EXPECT_FALSE(context->getMetronome()->isEnabled());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(context->isPlaying());
    EXPECT_TRUE(context->getMetronome()->isEnabled());
    EXPECT_TRUE(context->getLimiter()->isPlaying());
    // The export covered 0 to 1 s, so a position of at least 4 shows that playback went on from
    // its own place. The upper bound leaves room for what played before and after.
    EXPECT_GE(context->getPlayPosition(), 4.0);
    EXPECT_LT(context->getPlayPosition(), 5.0);
}

}  // namespace
}  // namespace context_test
