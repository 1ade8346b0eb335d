// The DAW plug-in's loopback: a test client speaks the plug-in's framing to the
// engine's listener on 127.0.0.1; callbacks arrive on the message thread. The
// listener takes a free port here, so a running editor or another test run on
// this machine does not get in the way.
#include "engine_fixture.h"

#include "audio/limiter/peak_limiter_node.h"
#include "audio/limiter/plugin_state.h"
#include "audio/loopback/plugin_loopback.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace context_test {
namespace {

// Both header fields go out lowest byte first, so a length of 4 becomes 04 00 00 00. The length is
// passed apart from the payload, which lets a test announce a size that does not match what
// follows.
juce::MemoryBlock Frame(uint32_t magic, uint32_t length, const std::string& payload) {
    juce::MemoryBlock frame;
    for (uint32_t value : {magic, length}) {
        for (int i = 0; i < 4; ++i) {
            const char byte = static_cast<char>(value >> (8 * i));
            frame.append(&byte, 1);
        }
    }
    frame.append(payload.data(), payload.size());
    return frame;
}

juce::MemoryBlock Command(const std::string& text) {
    return Frame(0xF2B49E2Cu, static_cast<uint32_t>(text.size()), text);
}

class Client {
public:
    bool Connect(int port) { return socket.connect("127.0.0.1", port, 2000); }
    bool Send(const juce::MemoryBlock& frame) {
        return socket.write(frame.getData(), static_cast<int>(frame.getSize())) == static_cast<int>(frame.getSize());
    }
    // True once the engine has closed its side.
    bool Closed(int timeout_ms = 3000) {
        // A socket that is ready to read but yields no byte has been closed by the other end.
        // Bytes that do arrive are thrown away, so call this only when no more data is wanted from
        // the connection. Messages are dispatched between polls because the test thread is the
        // engine's message thread, and its queued work would otherwise stand still.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        char byte;
        while (std::chrono::steady_clock::now() < deadline) {
            if (socket.waitUntilReady(true, 50) == 1) {
                const int read = socket.read(&byte, 1, false);
                if (read <= 0) {
                    return true;
                }
            }
            audio::DispatchEngineMessages();
        }
        return false;
    }
    juce::StreamingSocket socket;
};

class LoopbackTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        // This function hides the base one of the same name, so the JACK choice has to be made by
        // an explicit call.
        EngineTest::SetUpTestSuite();
        // Zero asks for a free port. It must be set before SetUp creates the engine, and the last
        // argument replaces a value inherited from the shell.
        setenv(audio::PluginLoopback::kPortVariable, "0", 1);
    }

    void SetUp() override {
        // The flag is global and outlives the engine, so it is cleared before the engine starts
        // and again after it is destroyed. Otherwise a test that ended while playing would silence
        // the next one.
        audio::pluginPlaying.store(false);
        EngineTest::SetUp();
        // With port zero requested, the real number is known only once the engine is up.
        port = context->pluginListenerPort();
        ASSERT_GT(port, 0);
        audio::PluginConnectionCallback = [this](bool connected) {
            EXPECT_EQ(std::this_thread::get_id(), message_thread);
            connections.push_back(connected);
        };
        audio::PluginSeekCallback = [this](double seconds) { seeks.push_back(seconds); };
        audio::PluginPlayCallback = [this] { ++plays; };
        audio::PluginStopCallback = [this] { ++stops; };
    }
    void TearDown() override {
        EngineTest::TearDown();
        audio::pluginPlaying.store(false);
    }

    int port = 0;
    // A plain vector is enough, since its callback runs on the thread that reads it, as the check
    // in the callback confirms.
    std::vector<bool> connections;
    std::vector<double> seeks;
    // The limiter also reports the state from the device thread.
    std::atomic<int> plays{0};
    std::atomic<int> stops{0};
};

TEST_F(LoopbackTest, CommandsReachTheHooksAndStartSilencesTheOutput) {
    Client client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(PumpUntil([&] { return connections.size() == 1; }));
    EXPECT_TRUE(connections[0]);
    EXPECT_TRUE(audio::pluginConnected.load());

    ASSERT_TRUE(client.Send(Command("SEEK 12.5")));
    // An empty frame must neither count as a command nor end the connection: the next SEEK still
    // has to arrive. That one has no number and is reported as 0.0, giving two seeks in all.
    ASSERT_TRUE(client.Send(Frame(0xF2B49E2Cu, 0, "")));
    ASSERT_TRUE(client.Send(Command("SEEK")));
    ASSERT_TRUE(PumpUntil([&] { return seeks.size() == 2; }));
    EXPECT_EQ(seeks, (std::vector<double>{12.5, 0.0}));

    ASSERT_TRUE(client.Send(Command("START")));
    // At least one, not exactly one, because the limiter may report the same start as well.
    ASSERT_TRUE(PumpUntil([&] { return plays.load() >= 1; }));
    EXPECT_TRUE(audio::pluginPlaying.load());
    // Off the device, so this thread is the only one rendering the limiter.
    context->stop();
    juce::AudioBuffer<float> block(2, 256);
    juce::MidiBuffer midi;
    for (int c = 0; c < 2; ++c) {
        juce::FloatVectorOperations::fill(block.getWritePointer(c), 0.5f, 256);
    }
    context->getLimiter()->processBlock(block, midi);
    EXPECT_EQ(block.getMagnitude(0, 256), 0.0f);

    // Earlier reports may already have raised the count, so the command is measured as a
    // difference. With the device stopped, exactly one more is expected.
    const int stops_before = stops.load();
    ASSERT_TRUE(client.Send(Command("STOP")));
    ASSERT_TRUE(PumpUntil([&] { return !audio::pluginPlaying.load(); }));
    EXPECT_EQ(stops.load(), stops_before + 1);
}

TEST_F(LoopbackTest, MasterBlocksGoToThePlugInWhilePlaying) {
    Client client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(PumpUntil([&] { return connections.size() == 1; }));
    // Playback starts only after the connection has been reported, so that there is a peer to
    // receive the blocks.
    context->startBeat();
    uint8_t header[8];
    // The blocking read waits for all eight bytes, as TCP may deliver a header in pieces.
    ASSERT_EQ(client.socket.read(header, 8, true), 8);
    uint32_t magic = 0;
    uint32_t length = 0;
    // Starts from the highest byte to undo the little-endian order: length bytes 00 08 00 00 pass
    // through 0, 0 and 8 to 0x800, which is 2048.
    for (int i = 3; i >= 0; --i) {
        magic = (magic << 8) | header[i];
        length = (length << 8) | header[4 + i];
    }
    EXPECT_EQ(magic, 0xF2B49E2Cu);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(length % 4, 0u);
    context->stopBeat();
}

TEST_F(LoopbackTest, SecondPeerEvictsTheFirst) {
    Client first;
    ASSERT_TRUE(first.Connect(port));
    ASSERT_TRUE(PumpUntil([&] { return connections.size() == 1; }));
    Client second;
    ASSERT_TRUE(second.Connect(port));
    EXPECT_TRUE(first.Closed());
    // Three events in this order: the first peer joins, it is dropped, the second joins. Closed
    // pumps messages too, so some of them may be in the list before this wait begins.
    ASSERT_TRUE(PumpUntil([&] { return connections.size() == 3; }));
    EXPECT_EQ(connections, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(second.Send(Command("SEEK 3")));
    ASSERT_TRUE(PumpUntil([&] { return seeks.size() == 1; }));
    EXPECT_EQ(seeks[0], 3.0);
}

TEST_F(LoopbackTest, MalformedFramesDropThePeer) {
    // The first frame has a correct length and a known command, leaving the magic number as its
    // only error. The second announces 4294967280 bytes, which would be negative in a signed
    // 32-bit integer.
    const std::vector<juce::MemoryBlock> bad = {
        Frame(0x12345678u, 4, "STOP"),   // another magic number
        Frame(0xF2B49E2Cu, 0xFFFFFFF0u, "SEEK"),  // a length nothing sends
    };
    for (const juce::MemoryBlock& frame : bad) {
        // Each frame gets its own connection, so the list has to start empty for the count of two,
        // one join and one drop, to hold.
        connections.clear();
        Client client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send(frame));
        EXPECT_TRUE(client.Closed());
        ASSERT_TRUE(PumpUntil([&] { return connections.size() == 2; }));
        EXPECT_FALSE(connections[1]);
        EXPECT_FALSE(audio::pluginConnected.load());
    }
    // The SEEK text behind the oversized length must not have been carried out.
    EXPECT_TRUE(seeks.empty());
}

TEST_F(LoopbackTest, ListensOnLoopbackOnly) {
    juce::StreamingSocket probe;
    EXPECT_FALSE(probe.createListener(port, "127.0.0.1"));  // taken by the engine
    const juce::String address = juce::IPAddress::getLocalAddress().toString();
    // A machine without another network address reports the loopback address itself, and there is
    // then nothing to try from outside.
    if (address != "127.0.0.1") {
        juce::StreamingSocket outside;
        EXPECT_FALSE(outside.connect(address, port, 500));
    }
}

// The editor keeps the port the plug-in looks for unless the variable names another.
TEST(PluginPortSettingTest, OnlyAPortNumberReplacesTheFixedPort) {
    // Zero is a valid setting, but an unset or empty one gives the fixed port. Text is taken whole
    // or not at all: 12ab does not become 12, and a sign or leading space is refused. 65535 is the
    // last port accepted.
    const struct {
        const char* setting;
        int port;
    } cases[] = {
        {nullptr, 52714}, {"", 52714},   {"0", 0},        {"52800", 52800}, {"65535", 65535},
        {"65536", 52714}, {"-1", 52714}, {"12ab", 52714}, {" 80", 52714},   {"0123456", 52714},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(audio::PluginLoopback::PortFromSetting(row.setting), row.port)
            << (row.setting != nullptr ? row.setting : "(unset)");
    }
}

}  // namespace
}  // namespace context_test
