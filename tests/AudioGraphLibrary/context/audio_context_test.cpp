// The engine on the JACK dummy device: graph layout, tracks, devices, transport,
// MIDI, the piano and the entry functions.
#include "engine_fixture.h"

#include "audio/ai/fragment.h"
#include "audio/engine_entry.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/node/ai_singer_node.h"
#include "audio/node/gain_node.h"
#include "audio/node/panorama_node.h"
#include "audio/node/piano_node.h"
#include "audio/node/raw_audio_node.h"
#include "audio/reverb/preset_reverb_node.h"

#include <jack/jack.h>

#include <atomic>

namespace context_test {
namespace {

using audio::AudioContext;
using Graph = juce::AudioProcessorGraph;
using media_test::LogCapture;

// Asks for one exact channel-to-channel wire, so a pair with its sides swapped does not pass as
// connected.
bool Connected(Graph* graph, int source, int source_channel, int destination, int destination_channel) {
    return graph->isConnected({{Graph::NodeID(static_cast<juce::uint32>(source)), source_channel},
                               {Graph::NodeID(static_cast<juce::uint32>(destination)), destination_channel}});
}

// Null both when the id has no node and when its processor is of another type. Tests that
// dereference the result therefore depend on the id arithmetic being right.
template <typename T>
T* Node(AudioContext* context, int id) {
    Graph::Node* node = context->getGraph()->getNodeForId(Graph::NodeID(static_cast<juce::uint32>(id)));
    return node != nullptr ? dynamic_cast<T*>(node->getProcessor()) : nullptr;
}

// Follows the sound from node 7, where the tracks come in, through 6, 2 and 3 to the graph's own
// output node 1. The piano (5) and the metronome (4) join at node 6. The ids are fixed, and the
// tests below count on the first track getting id 8.
TEST_F(EngineTest, FixedGraphHasItsIdsAndSidesInPlace) {
    EXPECT_EQ(context->getMasterNodeId(), 3);
    Graph* graph = context->getGraph();
    EXPECT_NE(dynamic_cast<Graph::AudioGraphIOProcessor*>(graph->getNodeForId(Graph::NodeID(1))->getProcessor()),
              nullptr);
    EXPECT_EQ(context->getMasterGain(), Node<audio::GainNode>(context, 2));
    EXPECT_EQ(context->getLimiter(), Node<audio::PeakLimiterNode>(context, 3));
    EXPECT_EQ(context->getMetronome(), Node<audio::MetronomeNode>(context, 4));
    EXPECT_EQ(context->getPiano(), Node<audio::PianoNode>(context, 5));
    EXPECT_EQ(context->getSubMixerCount(), 1);
    EXPECT_TRUE(Connected(graph, 7, 0, 6, 0));
    EXPECT_TRUE(Connected(graph, 7, 1, 6, 1));
    // Even mixer inputs are left: the piano's left output lands on 16.
    EXPECT_TRUE(Connected(graph, 5, 0, 6, 16));
    EXPECT_TRUE(Connected(graph, 5, 1, 6, 17));
    // The metronome's pair is crossed compared with the piano's: output 0 goes to the odd input 19
    // and output 1 to the even input 18.
    EXPECT_TRUE(Connected(graph, 4, 0, 6, 19));
    EXPECT_TRUE(Connected(graph, 4, 1, 6, 18));
    EXPECT_TRUE(Connected(graph, 6, 0, 2, 0));
    EXPECT_TRUE(Connected(graph, 2, 1, 3, 1));
    EXPECT_TRUE(Connected(graph, 3, 0, 1, 0));
    // The sample counts in the tests below rest on this rate.
    EXPECT_EQ(context->getSampleRate(), 44100);
    EXPECT_FALSE(context->getCurrentOutputDeviceName().empty());
}

// A track of kind 0 takes three consecutive ids (singer 8, reverb 9, panorama 10) and one of kind
// 1 takes two (raw audio 11, panorama 12). The track's id is that of its first node, and an
// unknown kind gives -1.
TEST_F(EngineTest, TracksTakeChannelPairsAndSubMixers) {
    EXPECT_EQ(context->addTrack(0), 8);
    EXPECT_EQ(context->addTrack(1), 11);
    EXPECT_EQ(context->addTrack(2), -1);
    Graph* graph = context->getGraph();
    EXPECT_TRUE(Connected(graph, 8, 0, 9, 0));
    EXPECT_TRUE(Connected(graph, 9, 1, 10, 1));
    EXPECT_TRUE(Connected(graph, 10, 0, 7, 0));
    EXPECT_TRUE(Connected(graph, 10, 1, 7, 1));
    // The second track lands on the next pair of inputs, 2 and 3, after the first one's 0 and 1.
    EXPECT_TRUE(Connected(graph, 12, 0, 7, 2));
    EXPECT_TRUE(Connected(graph, 12, 1, 7, 3));
    EXPECT_EQ(Node<audio::AISingerNode>(context, 8)->getMeterId(), 8);
    EXPECT_EQ(Node<audio::RawAudioNode>(context, 11)->getNodeId(), 11);
    // The panorama node reports its meter under the track's id, 11, not under its own id, 12.
    EXPECT_EQ(Node<audio::PanoramaNode>(context, 12)->getMeterId(), 11);

    // Removing a track frees its pair for the next one.
    ASSERT_TRUE(context->removeTrack(8));
    EXPECT_EQ(graph->getNodeForId(Graph::NodeID(8)), nullptr);
    EXPECT_FALSE(context->getChannelTable().InUse(0));
    // Only the channel pair is known to be reused, so the new id is kept in a variable and not
    // assumed to be 8.
    const int again = context->addTrack(0);
    EXPECT_TRUE(context->getChannelTable().InUse(0));
    EXPECT_FALSE(context->removeTrack(-1));
    EXPECT_FALSE(context->removeTrack(999));

    // Ten tracks of two channels fill channels 0 to 19 of the first sub mixer. The eleventh makes
    // a second one appear and takes 20 and 21.
    std::vector<int> tracks = {again, 11};
    while (tracks.size() < 10) {
        tracks.push_back(context->addTrack(1));
    }
    EXPECT_EQ(context->getSubMixerCount(), 1);
    const int eleventh = context->addTrack(1);
    ASSERT_GT(eleventh, 0);
    ASSERT_EQ(context->getSubMixerCount(), 2);
    EXPECT_TRUE(context->getChannelTable().InUse(20));
    EXPECT_TRUE(context->getChannelTable().InUse(21));
    // Nine sub mixers of 20 channels end at channel 179, so the pair 178 and 179 is the last to be
    // given out. The assertion inside the loop stops it if a track is refused before that.
    while (context->getChannelTable().InUse(178) == false) {
        ASSERT_GT(context->addTrack(1), 0);
    }
    EXPECT_EQ(context->getSubMixerCount(), 9);
    LogCapture log;
    EXPECT_EQ(context->addTrack(0), -1);
    EXPECT_TRUE(log.Contains("Can not get mixer channels, add track failed", google::GLOG_INFO));
    context->removeAllTracks();
    // Looking at the first and the last channel shows that the removal reached every end of the
    // table.
    EXPECT_FALSE(context->getChannelTable().InUse(0));
    EXPECT_FALSE(context->getChannelTable().InUse(179));
}

// Batches nest: the inner end leaves the new nodes unprepared, and the outer end prepares both.
// The ids are handed out at once, inside the batch.
TEST_F(EngineTest, TracksOfABatchJoinAndLeaveTheGraphInOneRebuildAtItsOuterEnd) {
    // A node is prepared (given the device's rate) when the graph is rebuilt.
    const auto prepared = [this](int id) {
        // Asking for the base class accepts a processor of any kind, so the same check serves
        // singer and raw audio tracks.
        const juce::AudioProcessor* node = Node<juce::AudioProcessor>(context, id);
        return node != nullptr && node->getSampleRate() > 0;
    };
    context->beginTrackBatch();
    context->beginTrackBatch();
    const int singer = context->addTrack(0);
    const int raw = context->addTrack(1);
    context->endTrackBatch();
    EXPECT_FALSE(prepared(singer));
    EXPECT_FALSE(prepared(raw));
    context->endTrackBatch();
    EXPECT_TRUE(prepared(singer));
    EXPECT_TRUE(prepared(raw));
    // Outside a batch a track joins at once; an unmatched end changes nothing.
    context->endTrackBatch();
    // Had the unmatched end pushed the nesting count below zero, this track or the batch after it
    // would behave differently.
    const int single = context->addTrack(0);
    EXPECT_TRUE(prepared(single));

    context->beginTrackBatch();
    EXPECT_TRUE(context->removeTrack(singer));
    EXPECT_TRUE(context->removeTrack(raw));
    context->endTrackBatch();
    EXPECT_EQ(Node<juce::AudioProcessor>(context, singer), nullptr);
    EXPECT_EQ(Node<juce::AudioProcessor>(context, raw), nullptr);
    // The freed channels serve the next track, which joins at once again.
    const int again = context->addTrack(1);
    EXPECT_GT(again, 0);
    EXPECT_TRUE(prepared(again));
}

// A track's volume and mute act on its panorama node, which is track id + 1 for raw audio and + 2
// for a singer, whose reverb sits in between.
TEST_F(EngineTest, MixControlsClampAndReachTheNodes) {
    const int singer = context->addTrack(0);
    const int raw = context->addTrack(1);
    // Gains are held to the range 0 to 2: 3.5 becomes 2 and -1 becomes 0. The master volume below
    // has the same upper bound.
    context->setRawAudioUserVolume(raw, 3.5f);
    EXPECT_FLOAT_EQ(Node<audio::PanoramaNode>(context, raw + 1)->getGain(), 2.0f);
    context->setRawAudioUserVolume(raw, -1.0f);
    EXPECT_FLOAT_EQ(Node<audio::PanoramaNode>(context, raw + 1)->getGain(), 0.0f);
    context->setAISingerUserVolume(singer, 0.5f);
    EXPECT_FLOAT_EQ(Node<audio::PanoramaNode>(context, singer + 2)->getGain(), 0.5f);
    context->setTrackMute(raw, true);
    EXPECT_TRUE(Node<audio::PanoramaNode>(context, raw + 1)->isMuted());
    context->SetPresetReverb(singer, 2, -6.0f);
    // The level is in decibels: 10^(-6/20) is about 0.501.
    EXPECT_NEAR(Node<audio::PresetReverbNode>(context, singer + 1)->wetRatio(), 0.501f, 0.001f);
    context->setMasterVolume(5.0f);
    EXPECT_FLOAT_EQ(context->getMasterGain()->getGain(), 2.0f);

    // The two bad track ids answer differently: a negative one gives 0, an unknown one gives -1
    // and an error in the log.
    EXPECT_EQ(context->addAISingerPattern(-1, 0, 1, 0, 1), 0);
    LogCapture log;
    EXPECT_EQ(context->addAISingerPattern(999, 0, 1, 0, 1), -1);
    EXPECT_TRUE(log.Contains("Add pattern failed", google::GLOG_ERROR));
    const int64_t pattern = context->addAISingerPattern(singer, 0, 1, 0, 1);
    EXPECT_GT(pattern, 0);
    // The track and the pattern both exist here, so the null fragment alone is the reason for the
    // refusal.
    EXPECT_EQ(context->addAISingerFragment(singer, pattern, nullptr), -1);
    EXPECT_EQ(context->getRawAudioPatternRealDuration(raw, 12345), 0.0);
    EXPECT_TRUE(log.Contains("Pattern 12345 not found", google::GLOG_INFO));
}

TEST_F(EngineTest, PositionAdvancesAtRoughlyRealTimeOnTheDevice) {
    const int raw = context->addTrack(1);
    context->startBeat();
    EXPECT_TRUE(context->isPlaying());
    // The wait is measured and not taken to be 2000 ms, so the bounds below scale with the time
    // that really passed.
    const auto began = std::chrono::steady_clock::now();
    PumpFor(2000);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double played = context->getPlayPosition();
    // A loaded machine makes the dummy server skip cycles (0.43 of the wall time
    // was seen under a load of 22 on 8 cores); a stalled clock reads 0.
    EXPECT_GT(played, 0.2 * elapsed);
    // For a wait of 2 s the accepted positions run from 0.4 to 4 s.
    EXPECT_LT(played, 2.0 * elapsed);
    // A track added during playback starts at the master clock.
    const int late = context->addTrack(0);
    EXPECT_TRUE(Node<audio::AISingerNode>(context, late)->isPlaying());
    EXPECT_GT(Node<audio::AISingerNode>(context, late)->getPosition(), 0);
    // Stopping must reach the tracks too, including the one that was there before playback
    // started.
    context->stopBeat();
    EXPECT_FALSE(Node<audio::RawAudioNode>(context, raw)->isPlaying());
}

// Seeking takes seconds while the nodes count samples: 1.5 s at 44100 Hz is 66150. Both the track
// and the limiter have to move.
TEST_F(EngineTest, SeekAndMetronomeFollowThePlayPosition) {
    const int singer = context->addTrack(0);
    context->seek(1.5);
    EXPECT_EQ(Node<audio::AISingerNode>(context, singer)->getPosition(), 66150);
    EXPECT_EQ(context->getLimiter()->getPosition(), 66150);
    // Only the limiter is moved here, so a metronome that started from the last seek would show
    // 66150 instead of 88200.
    context->getLimiter()->setPosition(88200);
    context->startMetronome();
    EXPECT_TRUE(context->getMetronome()->isEnabled());
    EXPECT_EQ(context->getMetronome()->getPosition(), 88200);
    context->stopMetronome();
    EXPECT_FALSE(context->getMetronome()->isEnabled());

    LogCapture log;
    context->SetSongTempos({{0.0, 120.0}});
    EXPECT_TRUE(log.Contains("audio::AudioContext::SetSongTempos: [0.000000, 120.000000]", google::GLOG_INFO));
}

// Messages are handed straight to the context's handler, so no MIDI device is needed.
TEST_F(EngineTest, MidiInputGivesNotesAndMachineControl) {
    std::vector<int> commands;
    std::vector<std::pair<int, bool>> notes;
    audio::MidiMachineControlCallback = [&](int command) { commands.push_back(command); };
    audio::MidiNoteCallback = [&](int note, bool on) { notes.emplace_back(note, on); };
    // The two messages differ only in their second byte, 0x7F against 0x7E. The first reports its
    // fifth byte, 2, as the command; the second must report nothing.
    const juce::uint8 play[] = {0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7};
    const juce::uint8 other[] = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7};
    context->handleIncomingMidiMessage(nullptr, juce::MidiMessage(play, 6));
    context->handleIncomingMidiMessage(nullptr, juce::MidiMessage(other, 6));
    context->handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, 0.8f));
    context->handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOff(1, 60));
    EXPECT_EQ(commands, std::vector<int>{2});
    EXPECT_EQ(notes, (std::vector<std::pair<int, bool>>{{60, true}, {60, false}}));
    // Out-of-range indices leave the inputs alone.
    context->SetMIDIInput(-1);
    context->SetMIDIInput(1000);
}

// A keyboard plugged in after the engine started, chosen in the preferences,
// opens: choosing an input looks at the inputs offered now.
TEST_F(EngineTest, ChoosingAMidiInputSeesKeyboardsPluggedInSinceTheStart) {
    // The hook returns this list by reference to the local, so each change below is what the
    // engine finds the next time it asks.
    juce::Array<juce::MidiDeviceInfo> offered;
    context->midiInputsOnOffer = [&] { return offered; };
    // With nothing on offer index 0 is out of range, and the list of identifiers stays empty.
    context->SetMIDIInput(0);
    EXPECT_TRUE(context->midiInputListIdentifiers().empty());

    offered.add(juce::MidiDeviceInfo("Keys", "test-keys"));
    EXPECT_EQ(context->getMidiInputNames(), std::vector<std::string>{"Keys"});
    context->SetMIDIInput(0);
    EXPECT_EQ(context->midiInputListIdentifiers(), std::vector<std::string>{"test-keys"});

    // Unplugged, and back under another identifier beside a second device.
    offered = {juce::MidiDeviceInfo("Pads", "test-pads"), juce::MidiDeviceInfo("Keys", "test-keys-2")};
    // Index 1 now means the second device of the new offer. The identifiers are replaced as a
    // whole, so "test-keys" is gone.
    context->SetMIDIInput(1);
    EXPECT_EQ(context->midiInputListIdentifiers(), (std::vector<std::string>{"test-pads", "test-keys-2"}));

    // The hook refers to a local list and has to be dropped before that list goes out of scope.
    context->midiInputsOnOffer = nullptr;
    context->SetMIDIInput(-1);
}

// The same decodable bytes are taken at index 96 and refused at 97, which makes 96 the last index.
// At 60, well inside the range, 300 bytes of junk and an empty buffer are refused for their
// content.
TEST_F(EngineTest, PianoSamplesMustDecode) {
    media_test::TempDir dir;
    const std::string wav = dir.File("key.wav");
    media_test::MakeTone(wav, 0.5, 44100, 2);
    const std::vector<uint8_t> bytes = media_test::ReadBytes(wav);
    EXPECT_TRUE(context->LoadPianoSample(bytes, 96));
    LogCapture log;
    EXPECT_FALSE(context->LoadPianoSample(bytes, 97));
    EXPECT_TRUE(log.Contains("audio::PianoNode::LoadPitch, index 97", google::GLOG_INFO));
    EXPECT_FALSE(context->LoadPianoSample(std::vector<uint8_t>(300, 0x5a), 60));
    EXPECT_FALSE(context->LoadPianoSample({}, 60));
}

// A JACK client with two inputs shows up as one more output device.
class JackSink {
public:
    // JackNoStartServer makes the open fail when no server runs, instead of starting one. The
    // client then stays null, and the test has to ask ok() before relying on the device.
    explicit JackSink(const char* name) {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (client_ != nullptr) {
            jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            // JACK lets a client's ports be connected only once the client is active.
            jack_activate(client_);
        }
    }
    // Closing the client takes its ports away, so the device exists just as long as this object.
    ~JackSink() {
        if (client_ != nullptr) {
            jack_client_close(client_);
        }
    }
    bool ok() const { return client_ != nullptr; }

private:
    jack_client_t* client_ = nullptr;
};

TEST_F(EngineTest, DeviceSwitchIsReportedOnTheMessageThread) {
    const std::string first = context->getCurrentOutputDeviceName();
    JackSink sink("quorvel-sink");
    ASSERT_TRUE(sink.ok());
    const std::vector<std::string> names = context->getOutputAudioDeviceNames();
    ASSERT_NE(std::find(names.begin(), names.end(), "quorvel-sink"), names.end());

    // The callback writes the thread id before it raises the atomic count, so a reader that sees a
    // count above 0 also sees the id.
    std::atomic<int> changes{0};
    std::thread::id fired_on;
    audio::AudioDeviceListChangedCallback = [&] {
        fired_on = std::this_thread::get_id();
        ++changes;
    };
    std::atomic<int> resets{0};
    audio::SampleRateResetCallback = [&] { ++resets; };
    // The application switches from a pool thread.
    std::thread([&] { context->setOutputAudioDevice("quorvel-sink"); }).join();
    // The switch has returned by now, but its report is delivered on the message thread, so
    // messages are pumped until it arrives.
    ASSERT_TRUE(PumpUntil([&] { return changes.load() > 0; }));
    EXPECT_EQ(fired_on, message_thread);
    EXPECT_EQ(context->getCurrentOutputDeviceName(), "quorvel-sink");
    // Gives a second report time to show up before the count is checked to be exactly one.
    PumpFor(100);
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(resets.load(), 0);  // one JACK server, one rate

    // Moves the engine back while the sink still exists, so that closing the sink does not take
    // away the device in use.
    context->setOutputAudioDevice(first);
    PumpFor(200);
    EXPECT_EQ(context->getCurrentOutputDeviceName(), first);
}

// Calls the change handler directly with a made-up name and rate, since the one JACK server of
// these tests has a single rate.
TEST_F(EngineTest, DeviceWithAnotherRateRescalesTheEngine) {
    const int singer = context->addTrack(0);
    context->seek(1.0);
    int resets = 0;
    audio::SampleRateResetCallback = [&] { ++resets; };
    context->ApplyDeviceChange("other device", 48000);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(context->getSampleRate(), 48000);
    // The moment in the song is kept, not the sample number: 1 s was 44100 samples and is now
    // 48000.
    EXPECT_EQ(Node<audio::AISingerNode>(context, singer)->getPosition(), 48000);
    EXPECT_EQ(context->getMetronome()->getSampleRate(), 48000);
    EXPECT_EQ(context->getExportWriter().getInputFormat().sampleRate, 48000);
    // This call resets nothing, yet its name is remembered. That is why the next one counts as the
    // same device even though its rate differs.
    context->ApplyDeviceChange("third device", 48000);  // same rate: nothing to do
    context->ApplyDeviceChange("third device", 44100);  // same name: nothing to do
    EXPECT_EQ(resets, 1);
    // A new name together with a new rate is what triggers a reset.
    context->ApplyDeviceChange("first device", 44100);
    EXPECT_EQ(resets, 2);
}

// The number is the index of the default device, which moves to the front while the others keep
// their order. With index 2 the conferencing device is left out.
TEST(OutputDeviceNamesTest, DefaultFirstAndConferencingDevicesHidden) {
    const juce::StringArray names{"Speakers", "ConfAudio Virtual", "Headphones"};
    EXPECT_EQ(audio::OrderOutputDeviceNames(names, 2),
              (std::vector<std::string>{"Headphones", "Speakers"}));
    // The conferencing device stays in the list when it is itself the default.
    EXPECT_EQ(audio::OrderOutputDeviceNames(names, 1),
              (std::vector<std::string>{"ConfAudio Virtual", "Speakers", "Headphones"}));
    // An index outside the list puts an empty name in the default's place, so the first position
    // still stands for the default.
    EXPECT_EQ(audio::OrderOutputDeviceNames(names, 7),
              (std::vector<std::string>{"", "Speakers", "Headphones"}));
}

// The free functions forward to the engine while it exists. After destroy() the getters give 0,
// adding gives -1 and removing gives false, even for ids that were valid before.
TEST_F(EngineTest, EntryFunctionsAreNeutralAfterDestroy) {
    EXPECT_EQ(audio::getSampleRate(), 44100);
    EXPECT_EQ(audio::getMasterNodeId(), 3);
    const int singer = audio::addTrack(0);
    const int64_t pattern = audio::addAISingerPattern(singer, 0, 1, 0, 1);
    std::vector<int> ids = {singer};
    std::vector<std::string> paths = {"/nonexistent-folder/x.wav"};
    audio::ExportAudioSeparately(std::move(ids), std::move(paths), {}, 2, 44100, 16, 0, 1);
    // The call takes both lists over, leaving the caller's empty although the path names a missing
    // folder.
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(paths.empty());

    audio::destroy();
    EXPECT_TRUE(audio::AudioEngineClosed.load());
    EXPECT_FALSE(audio::Exists());
    EXPECT_EQ(audio::getSampleRate(), 0);
    EXPECT_EQ(audio::getMasterNodeId(), 0);
    auto fragment = std::make_shared<audio::Fragment>(nullptr, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 44100);
    EXPECT_EQ(audio::addAISingerFragment(singer, pattern, fragment), -1);
    EXPECT_FALSE(audio::removeAISingerFragment(singer, pattern, 1));
    // Initialising again after destroy() does not bring the engine back.
    audio::InitAudioContext();
    EXPECT_FALSE(audio::Exists());
}

TEST(AudioFileDurationTest, GivesSecondsAndRate) {
    media_test::TempDir dir;
    const std::string path = dir.File("tone.wav");
    media_test::MakeTone(path, 3.5, 48000, 1);
    int rate = 0;
    EXPECT_NEAR(audio::GetAudioFileDuration(path, &rate), 3.5, 1e-3);
    EXPECT_EQ(rate, 48000);
    // A marker value: for a missing file the duration is 0 and the rate must be left as the caller
    // set it.
    rate = 7;
    EXPECT_EQ(audio::GetAudioFileDuration(dir.File("missing.wav"), &rate), 0.0);
    EXPECT_EQ(rate, 7);
}

}  // namespace
}  // namespace context_test
