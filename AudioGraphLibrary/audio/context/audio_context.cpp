/*
 * Sets up, runs and tears down the audio engine: it opens the sound device, builds the processing
 * graph, connects the player to both, and follows changes of the output device. Construction opens
 * the device. After that, create reads the device's real rate and builds the graph, start lets the
 * device pull blocks through it, and destroy takes everything apart and deletes the object. Sound
 * runs from the sub-mixers, metronome and piano into the main mixer, then through master gain and
 * limiter to the output. The engine's rate is held in engineFormat and mirrored in an atomic for
 * other threads, so both have to be written together.
 */
#include "audio/context/audio_context.h"

#include "audio/audio/audio_read_ahead.h"
#include "audio/audio/transport_gate.h"
#include "audio/engine_hooks.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/live/ahead_player.h"
#include "audio/live/ahead_renderer.h"
#include "audio/loopback/plugin_loopback.h"
#include "audio/node/ai_singer_node.h"
#include "audio/node/gain_node.h"
#include "audio/node/mixer.h"
#include "audio/node/piano_node.h"
#include "audio/node/raw_audio_node.h"
#include "audio/reverb/preset_reverb_node.h"

#include <glog/logging.h>

#include <mutex>
#include <sstream>
#include <thread>

namespace audio {

namespace {

// Read and written under instanceMutex. destroy sets it back to null, so a later GetInstance
// builds a new engine.
AudioContext* instance = nullptr;
std::mutex instanceMutex;
// No lock guards this string. initAudioDeviceManager reads it only when no device is open yet, so
// it has to be set before the first GetInstance to affect the device opened there.
std::string preferredDeviceType;

using Graph = juce::AudioProcessorGraph;

// Gives null both for a null node and for a node whose processor is of another type, so one check
// by the caller covers both cases.
template <typename T>
T* ProcessorOf(const AudioContext::NodePtr& node) {
    return node != nullptr ? dynamic_cast<T*>(node->getProcessor()) : nullptr;
}

std::string Join(const juce::StringArray& items) { return items.joinIntoString(", ").toStdString(); }

// findNextSetBit gives -1 once no set bit is left, which ends the loop. Bits 0 and 1 give "0, 1",
// and an empty mask gives an empty string.
std::string JoinIndices(const juce::BigInteger& bits) {
    juce::StringArray indices;
    for (int bit = bits.findNextSetBit(0); bit >= 0; bit = bits.findNextSetBit(bit + 1)) {
        indices.add(juce::String(bit));
    }
    return Join(indices);
}

}  // namespace

std::vector<std::string> OrderOutputDeviceNames(const juce::StringArray& names, int default_index) {
    std::vector<std::string> ordered;
    // The first slot belongs to the default device and is filled even without a valid default,
    // then with an empty string, so the result is never empty. With names A, B, C and default 1
    // the result is B, A, C; with default -1 it is an empty string, then A, B, C.
    ordered.push_back(default_index >= 0 && default_index < names.size() ? names[default_index].toStdString()
                                                                         : std::string());
    for (int i = 0; i < names.size(); ++i) {
        // The name filter applies only to the other devices: a default device whose name contains
        // the text has already been stored in the first slot.
        if (i != default_index && !names[i].contains("ConfAudio")) {
            ordered.push_back(names[i].toStdString());
        }
    }
    return ordered;
}

// The lock is held while the constructor runs, so two threads cannot build two engines. The mutex
// is not recursive, so nothing the constructor calls may come back to GetInstance or Exists on the
// same thread.
AudioContext* AudioContext::GetInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == nullptr) {
        instance = new AudioContext();
        if (instance == nullptr) {
            LOG(INFO) << "AudioContext is nullptr";
        }
    }
    return instance;
}

bool AudioContext::Exists() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    return instance != nullptr;
}

void AudioContext::SetPreferredDeviceType(const std::string& type) { preferredDeviceType = type; }

AudioContext::AudioContext() {
    // The constructing thread (the GUI thread) becomes JUCE's message thread.
    juce::MessageManager::getInstance();
    LOG(INFO) << "Construct " << "audio::AudioContext::AudioContext";
    graph = std::make_unique<Graph>();
    aheadRenderer = std::make_unique<AheadRenderer>();
    // The order follows the references: the gate refers to the read-ahead, and the player to the
    // renderer and the gate. destroy releases them the other way round.
    readAhead = std::make_unique<AudioReadAhead>();
    transportGate = std::make_unique<TransportGate>(*readAhead);
    player = std::make_unique<AheadPlayer>(*aheadRenderer, transportGate.get());
    deviceManager = std::make_unique<CachedScanDeviceManager>();
    exportWriter = std::make_unique<FileWriterNode>();
    // A starting format, so the rate is usable before create replaces it with the device's own.
    engineFormat = {2, 44100, 3};
    outputSampleRate.store(engineFormat.sampleRate);
    channelTable.Clear();
    // Playback only: no inputs, two outputs. A failure does not stop construction; it is
    // remembered here, and create then returns false.
    deviceInitialised = initAudioDeviceManager(0, 2);
    // The set-up has just scanned the devices.
    outputDeviceNames = OutputDeviceNames(false);
}

AudioContext::~AudioContext() {
    LOG(INFO) << "release AudioContext, tid " << std::hash<std::thread::id>()(std::this_thread::get_id());
}

// Makes sure at least the requested channels are open, and returns false when JUCE reports an
// error. A negative count means as many as the open device has active, or one input and two
// outputs when none is open. True does not prove that a device is open, so create checks for one
// itself.
bool AudioContext::initAudioDeviceManager(int inputs, int outputs) {
    if (deviceManager == nullptr) {
        deviceManager = std::make_unique<CachedScanDeviceManager>();
    }
    juce::AudioIODevice* device = deviceManager->getCurrentAudioDevice();
    if (inputs < 0) {
        inputs = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 1;
    }
    if (outputs < 0) {
        outputs = device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 2;
    }
    juce::String error;
    if (device != nullptr) {
        juce::AudioDeviceManager::AudioDeviceSetup setup = deviceManager->getAudioDeviceSetup();
        const int active_inputs = setup.inputChannels.countNumberOfSetBits();
        const int active_outputs = setup.outputChannels.countNumberOfSetBits();
        // A request never closes channels already in use. With 0 inputs and 2 outputs active,
        // asking for 1 and 1 gives 1 and 2, so only an input is added; asking for 0 and 2 changes
        // nothing and returns below without reopening the device.
        inputs = std::max(inputs, active_inputs);
        outputs = std::max(outputs, active_outputs);
        if (active_inputs == inputs && active_outputs == outputs) {
            logDeviceInfo();
            return true;
        }
        // With no channel active there is no set-up worth extending, so JUCE picks the defaults
        // afresh.
        if (active_inputs == 0 && active_outputs == 0) {
            error = deviceManager->initialise(inputs, outputs, nullptr, true);
        } else {
            setup.inputChannels.clear();
            setup.outputChannels.clear();
            // While these flags are set JUCE picks the channels itself and ignores the masks
            // filled in below.
            setup.useDefaultInputChannels = false;
            setup.useDefaultOutputChannels = false;
            setup.inputChannels.setRange(0, inputs, true);
            setup.outputChannels.setRange(0, outputs, true);
            if (juce::AudioIODeviceType* type = deviceManager->getCurrentDeviceTypeObject()) {
                // Channels can only open on a named device. A side that had no device so far, such
                // as the input of a playback-only set-up, gets the current type's default one.
                if (inputs > 0 && setup.inputDeviceName.isEmpty()) {
                    setup.inputDeviceName = type->getDeviceNames(true)[type->getDefaultDeviceIndex(true)];
                }
                if (outputs > 0 && setup.outputDeviceName.isEmpty()) {
                    setup.outputDeviceName = type->getDeviceNames(false)[type->getDefaultDeviceIndex(false)];
                }
            }
            error = deviceManager->setAudioDeviceSetup(setup, true);
        }
    } else {
        if (!preferredDeviceType.empty()) {
            // The type has to be selected before initialise, which opens the device.
            deviceManager->setCurrentAudioDeviceType(preferredDeviceType, true);
        }
        error = deviceManager->initialise(inputs, outputs, nullptr, true);
    }
    if (!error.isEmpty()) {
        LOG(ERROR) << "Open audio device failed: " << error.toStdString();
        return false;
    }
    logDeviceInfo();
    return true;
}

void AudioContext::logDeviceInfo() {
    const juce::String type = deviceManager->getCurrentAudioDeviceType();
    LOG(INFO) << "Current audio device type: " << (type.isEmpty() ? std::string("<NONE>") : type.toStdString());
    juce::AudioIODevice* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr) {
        LOG(ERROR) << "No audio device open";
        return;
    }
    LOG(INFO) << "Current audio device: \"" << device->getName().toStdString() << "\"";
    LOG(INFO) << "Sample rate: " << device->getCurrentSampleRate() << " Hz";
    LOG(INFO) << "Block size: " << device->getCurrentBufferSizeSamples() << " samples";
    LOG(INFO) << "Bit depth: " << device->getCurrentBitDepth();
    LOG(INFO) << "Input channel names: " << Join(device->getInputChannelNames());
    LOG(INFO) << "Active input channels: " << JoinIndices(device->getActiveInputChannels());
    LOG(INFO) << "Output channel names: " << Join(device->getOutputChannelNames());
    LOG(INFO) << "Active output channels: " << JoinIndices(device->getActiveOutputChannels());
}

// Needs the device opened by the constructor. Chooses the MIDI input, takes over the device's rate
// and builds the graph, in that order, since the nodes are constructed with the rate.
bool AudioContext::create() {
    LOG(INFO) << "audio::AudioContext::create";
    if (!deviceInitialised) {
        return false;
    }
    refreshMidiInputList();
    const juce::Array<juce::MidiDeviceInfo> available = offeredMidiInputs();
    for (const juce::MidiDeviceInfo& info : available) {
        LOG(INFO) << "MIDI " << info.name.toStdString();
    }
    if (available.isEmpty()) {
        LOG(INFO) << "MIDI inputs is empty";
    }
    // The first input already enabled in the device manager wins; when none is enabled, or the
    // list is empty, index 0 is passed on.
    int chosen = 0;
    for (int i = 0; i < available.size(); ++i) {
        if (deviceManager->isMidiInputDeviceEnabled(available[i].identifier)) {
            chosen = i;
            break;
        }
        LOG(INFO) << available[i].identifier.toStdString() << " is not enabled";
    }
    SetMIDIInput(chosen);
    // The flag keeps the listener from being registered again if create runs twice, and tells
    // destroy whether there is one to remove.
    if (!keyboardListening) {
        keyboardState.addListener(this);
        keyboardListening = true;
    }
    graph->enableAllBuses();

    juce::AudioIODevice* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr) {
        LOG(ERROR) << "Init audio device failed";
        return false;
    }
    engineFormat = {2, static_cast<int>(device->getCurrentSampleRate()), 8};
    outputSampleRate.store(engineFormat.sampleRate);
    currentDeviceName = device->getName().toStdString();
    {
        // JUCE requires the message thread or this lock for changes to a broadcaster's listeners.
        // On the message thread itself it is granted at once.
        const juce::MessageManagerLock lock;
        if (!deviceListening) {
            deviceManager->addChangeListener(this);
            deviceListening = true;
        }
    }
    exportWriter->setInputFormat(engineFormat);
    buildGraph();
    return true;
}

void AudioContext::buildGraph() {
    // The loopback serves the limiter; it goes before the limiter does.
    loopback.reset();
    // Track entries, sub-mixers and claimed channels all describe the old graph, so they go with
    // it. A claim left in the table would keep its channels taken with no track behind them.
    ClearSingerTracks();
    rawAudioTracks.clear();
    subMixers.clear();
    channelTable.Clear();
    graph->clear();
    const int rate = engineFormat.sampleRate;

    // The empty node ID lets the graph assign one. Additions pass async so the graph is not
    // rebuilt for each node; the sync connections made further down rebuild it.
    output = graph->addNode(std::make_unique<Graph::AudioGraphIOProcessor>(
        Graph::AudioGraphIOProcessor::audioOutputNode), {}, Graph::UpdateKind::async);
    auto gain = std::make_unique<GainNode>();
    gain->setGain(1.0f);
    masterGain = graph->addNode(std::move(gain), {}, Graph::UpdateKind::async);
    limiter = graph->addNode(std::make_unique<PeakLimiterNode>(), {}, Graph::UpdateKind::async);
    auto* limiter_node = ProcessorOf<PeakLimiterNode>(limiter);
    limiter_node->setNodeId(static_cast<int>(limiter->nodeID.uid));
    limiter_node->setSampleRate(rate);
    metronome = graph->addNode(std::make_unique<MetronomeNode>(rate), {}, Graph::UpdateKind::async);
    piano = graph->addNode(std::make_unique<PianoNode>(rate), {}, Graph::UpdateKind::async);
    mainMixer = graph->addNode(std::make_unique<Mixer>(), {}, Graph::UpdateKind::async);
    // Has to follow the main mixer, since addSubMixer connects the new node to it at once.
    addSubMixer();
    connectFixedNodes();
    // Created last because it keeps working with the limiter node, which must exist first and
    // outlive it.
    loopback = std::make_unique<PluginLoopback>(*limiter_node, PluginLoopback::ConfiguredPort());
}

// Sub-mixer k feeds main mixer inputs 2k and 2k + 1, so the fourth one (k = 3) takes 6 and 7.
// Inputs 16 to 19 belong to the piano and the metronome, which leaves room for k from 0 to 7. On
// failure it returns null and the list stays unchanged.
AudioContext::NodePtr AudioContext::addSubMixer() {
    const int k = static_cast<int>(subMixers.size());
    NodePtr mixer = graph->addNode(std::make_unique<Mixer>(), {}, Graph::UpdateKind::async);
    if (mixer == nullptr) {
        return nullptr;
    }
    subMixers.push_back(mixer);
    for (int side = 0; side < 2; ++side) {
        Connect(mixer->nodeID.uid, side, mainMixer->nodeID.uid, 2 * k + side, nullptr,
                side == 1 ? Graph::UpdateKind::sync : Graph::UpdateKind::async);
    }
    return mixer;
}

bool AudioContext::Connect(uint32_t source, int source_channel, uint32_t destination, int destination_channel,
                           std::vector<Connection>* record, Graph::UpdateKind update) {
    const Connection connection{{Graph::NodeID(source), source_channel},
                                {Graph::NodeID(destination), destination_channel}};
    const bool made = graph->addConnection(connection, update);
    // Only connections really made are recorded, so a track's record holds none that the graph
    // refused.
    if (made && record != nullptr) {
        record->push_back(connection);
    }
    return made;
}

void AudioContext::connectFixedNodes() {
    const uint32_t mixer = mainMixer->nodeID.uid;
    // A mixer sums even inputs left and odd inputs right; the piano's left side goes
    // to input 16 so both fixed sources arrive the right way round.
    Connect(metronome->nodeID.uid, 0, mixer, 19);
    Connect(metronome->nodeID.uid, 1, mixer, 18);
    Connect(piano->nodeID.uid, 0, mixer, 16);
    Connect(piano->nodeID.uid, 1, mixer, 17);
    for (int side = 0; side < 2; ++side) {
        Connect(mixer, side, masterGain->nodeID.uid, side);
        Connect(masterGain->nodeID.uid, side, limiter->nodeID.uid, side);
        // The last connection of the chain is the one that rebuilds the graph, so the rebuild sees
        // all the fixed nodes wired.
        Connect(limiter->nodeID.uid, side, output->nodeID.uid, side, nullptr,
                side == 1 ? Graph::UpdateKind::sync : Graph::UpdateKind::async);
    }
}

int AudioContext::pluginListenerPort() const { return loopback != nullptr ? loopback->port() : 0; }

// Claims two free mixer inputs for a track and adds sub-mixers until one stands behind them. {-1,
// -1} reports failure. The claim stays in the channel table until it is released.
std::pair<int, int> AudioContext::getConnectingChannels() {
    LOG(INFO) << "audio::AudioContext::getConnectingChannels";
    if (graph == nullptr) {
        LOG(ERROR) << "AudioProcessorGraph nullptr";
        return {-1, -1};
    }
    LOG(INFO) << "Connect state size " << ChannelTable::kEntries;
    std::pair<int, int> pair = channelTable.ClaimPair();
    if (pair.first >= 0) {
        // Channels are numbered across all sub-mixers. If one took 16, channel 17 would lie in the
        // second: 17 / 16 + 1 = 2 mixers needed.
        const int needed = pair.second / ChannelTable::kPerMixer + 1;
        LOG(INFO) << "Mixer size " << subMixers.size();
        while (static_cast<int>(subMixers.size()) < needed) {
            LOG(INFO) << "Begin add mixer";
            if (addSubMixer() == nullptr) {
                LOG(ERROR) << "Enter catch " << "sub-mixer could not be added";
                // A pair without a mixer behind it is no use to the caller.
                channelTable.Release(pair.first);
                channelTable.Release(pair.second);
                pair = {-1, -1};
                break;
            }
            LOG(INFO) << "Add mixer node";
        }
    }
    LOG(INFO) << "audio::AudioContext::getConnectingChannels" << " exit";
    return pair;
}

void AudioContext::attachToDevice() {
    LOG(INFO) << "audio::AudioContext::start";
    AudioEngineClosed.store(false);
    deviceManager->addAudioCallback(player.get());
    player->setProcessor(graph.get());
    started = true;
}

bool AudioContext::start() {
    if (deviceManager->getCurrentAudioDevice() == nullptr) {
        LOG(ERROR) << "audio::AudioContext::start without an audio device";
        return false;
    }
    attachToDevice();
    return true;
}

bool AudioContext::stop() {
    LOG(INFO) << "audio::AudioContext::stop";
    if (!started) {
        return false;
    }
    // Once this returns the device no longer calls the player, so the graph can be taken away
    // without a block under way.
    deviceManager->removeAudioCallback(player.get());
    player->setProcessor(nullptr);
    started = false;
    playing = false;
    return true;
}

// Deletes the object itself, so it must be the one made by GetInstance, and no caller may use its
// pointer afterwards. The order matters throughout: sound stops first, then whatever refers to
// nodes is dropped, then the parts go, users before what they use.
void AudioContext::destroy() {
    if (exporting) {
        // Comes first because cancelling still needs the graph, the player and the writer, all of
        // which are taken apart below.
        cancelExport();
    }
    midiInputs.clear();
    midiOutputs.clear();
    if (keyboardListening) {
        keyboardState.removeListener(this);
        keyboardListening = false;
    }
    AudioEngineClosed.store(true);
    LOG(INFO) << "audio::AudioContext::destroy";
    if (started) {
        deviceManager->removeAudioCallback(player.get());
        started = false;
    }
    player->setProcessor(nullptr);
    {
        const juce::MessageManagerLock lock;
        if (deviceListening) {
            deviceManager->removeChangeListener(this);
            deviceListening = false;
        }
    }
    loopback.reset();
    ClearSingerTracks();
    rawAudioTracks.clear();
    subMixers.clear();
    // Node pointers are counted references; clearing them here keeps the members from holding
    // nodes beyond the graph's end.
    metronome = piano = mainMixer = masterGain = limiter = output = nullptr;
    exportWriter->setGraph(nullptr);
    // The device manager goes before the player it drove, the player before the renderer and gate
    // it refers to, and the gate before its read-ahead. The graph goes last, when none of them can
    // reach it.
    deviceManager.reset();
    player.reset();
    aheadRenderer.reset();
    transportGate.reset();
    readAhead.reset();
    graph.reset();
    {
        // The pointer is cleared before the delete, so GetInstance cannot hand out an object being
        // destroyed. The inner scope releases the lock before the destructor runs.
        std::lock_guard<std::mutex> lock(instanceMutex);
        instance = nullptr;
    }
    delete this;
    // Messages still queued for the engine are dropped with the message manager.
    juce::DeletedAtShutdown::deleteAll();
    // Only static calls may follow the delete above, since the members are gone.
    juce::MessageManager::deleteInstance();
}

std::vector<std::string> AudioContext::getOutputAudioDeviceNames() { return OutputDeviceNames(true); }

std::vector<std::string> AudioContext::OutputDeviceNames(bool rescan) {
    std::vector<std::string> names;
    if (deviceManager != nullptr && !deviceManager->getAvailableDeviceTypes().isEmpty()) {
        if (CachedScanDeviceType* type = deviceManager->currentCachedType()) {
            // Rescan forces a fresh look at the hardware for a caller who asks for the names; the
            // other branch lets the cached type decide, which keeps frequent change messages
            // cheap.
            if (rescan) {
                type->Rescan();
            } else {
                type->scanForDevices();
            }
            names = OrderOutputDeviceNames(type->getDeviceNames(false), type->getDefaultDeviceIndex(false));
        }
    }
    std::ostringstream line;
    line << "audio::AudioContext::getOutputAudioDeviceNames" << ", size " << names.size() << ", ";
    for (const std::string& name : names) {
        line << name << ", ";
    }
    LOG(INFO) << line.str();
    return names;
}

void AudioContext::setOutputAudioDevice(const std::string& name) {
    // The name list can start with an empty string when there is no default device, so choosing
    // that entry changes nothing.
    if (name.empty()) {
        return;
    }
    LOG(INFO) << "Output audio device name: " << name;
    juce::AudioDeviceManager::AudioDeviceSetup setup = deviceManager->getAudioDeviceSetup();
    if (setup.outputDeviceName == juce::String(name)) {
        return;
    }
    // Only the name changes; the rest of the set-up is passed on as it was. The engine's own rate
    // is not touched here: it follows when the device manager's change message reaches
    // changeListenerCallback.
    setup.outputDeviceName = name;
    deviceManager->closeAudioDevice();
    deviceManager->setAudioDeviceSetup(setup, true);
}

std::string AudioContext::getCurrentOutputDeviceName() {
    juce::AudioIODevice* device = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr ? device->getName().toStdString() : std::string();
}

// The limiter is the last node before the output, so its ID stands for the master; 0 means no
// graph has been built.
int AudioContext::getMasterNodeId() const { return limiter != nullptr ? static_cast<int>(limiter->nodeID.uid) : 0; }

void AudioContext::EnablePeakLimiter() {
    if (auto* node = getLimiter()) {
        node->enableLimiter();
    }
}

void AudioContext::changeListenerCallback(juce::ChangeBroadcaster*) {
    // Most change messages are set-up changes; the type rescans only after it
    // reported a changed list.
    std::vector<std::string> names = OutputDeviceNames(false);
    if (names.size() != outputDeviceNames.size()) {
        outputDeviceNames = std::move(names);
        LOG(INFO) << "Audio device callback";
        if (AudioDeviceListChangedCallback) AudioDeviceListChangedCallback();
    }
    // The list is handled before this check, so a device that disappears is still reported when no
    // device is left open.
    juce::AudioIODevice* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr) {
        return;
    }
    LOG(INFO) << "Current device sample rate " << device->getCurrentSampleRate();
    ApplyDeviceChange(device->getName().toStdString(), static_cast<int>(device->getCurrentSampleRate()));
}

// Acts only when the device's name changes. Going from one device at 44100 to another at 48000
// brings every singer and imported-audio track to 48000; going to another at 44100 only records
// the name.
void AudioContext::ApplyDeviceChange(const std::string& name, int rate) {
    if (name == currentDeviceName) {
        return;
    }
    currentDeviceName = name;
    if (rate == engineFormat.sampleRate || rate <= 0) {
        return;
    }
    LOG(INFO) << "Reset sample rate " << rate;
    // The callback runs while engineFormat and getSampleRate still give the old rate.
    if (SampleRateResetCallback) SampleRateResetCallback();
    engineFormat.sampleRate = rate;
    outputSampleRate.store(rate);
    // Lives until the end of the function, so it spans all the rate changes below.
    AheadRenderer::Hold hold(aheadRenderer.get());
    for (auto& [id, entry] : aiSingerTracks) {
        // Relies on the chain order of a singing track: singer at 0, reverb at 1. The results are
        // not checked for null, so a change to that order has to be made here too.
        ProcessorOf<AISingerNode>(entry.chain[0])->rescaleSampleRate(rate);
        ProcessorOf<PresetReverbNode>(entry.chain[1])->setSampleRate(rate);
    }
    for (auto& [id, entry] : rawAudioTracks) {
        ProcessorOf<RawAudioNode>(entry.chain[0])->rescaleSampleRate(rate);
    }
    if (auto* node = getMetronome()) {
        node->setSampleRate(rate);
    }
    exportWriter->setSampleRate(rate);
}

// These getters give null before the graph is built, so callers check the result, as
// EnablePeakLimiter does.
PeakLimiterNode* AudioContext::getLimiter() const { return ProcessorOf<PeakLimiterNode>(limiter); }
MetronomeNode* AudioContext::getMetronome() const { return ProcessorOf<MetronomeNode>(metronome); }
PianoNode* AudioContext::getPiano() const { return ProcessorOf<PianoNode>(piano); }
GainNode* AudioContext::getMasterGain() const { return ProcessorOf<GainNode>(masterGain); }

}  // namespace audio
