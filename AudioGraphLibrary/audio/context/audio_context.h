#pragma once

#include "audio/context/cached_scan_device_manager.h"
#include "audio/context/channel_table.h"
#include "audio/context/midi_device_list_entry.h"
#include "audio/export/file_writer_node.h"
#include "audio/node/metronome_node.h"
#include "media/codec/audio_format.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace audio {

class AheadChain;
class CachedAudio;
class AheadRenderer;
class AudioReadAhead;
class TransportGate;
class AISingerNode;
class Fragment;
class GainNode;
class Mixer;
class PanoramaNode;
class PeakLimiterNode;
class PianoNode;
class PluginLoopback;
class PresetReverbNode;
class RawAudioNode;

using TempoList = std::vector<std::pair<double, double>>;          // {start seconds, bpm}
using SignatureList = std::vector<MetronomeSignature>;

// The engine: the sound device, the audio graph with its fixed nodes and the tracks'
// node chains, the transport, MIDI input, the piano and offline export. One per
// process; every operation runs on the GUI thread, which is JUCE's message thread,
// unless its comment says otherwise.
class AudioContext : public juce::ChangeListener,
                     public juce::MidiInputCallback,
                     public juce::MidiKeyboardState::Listener {
public:
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;
    using Connection = juce::AudioProcessorGraph::Connection;

    struct TrackEntry {
        std::vector<NodePtr> chain;  // head node first, panorama last
        std::vector<Connection> connections;
        // A singing track's singer and reverb, rendered ahead while it plays.
        std::shared_ptr<AheadChain> ahead;
        int left = -1;
        int right = -1;
    };

    static AudioContext* GetInstance();
    static bool Exists();
    // Opens devices of this JUCE device type only (for example "JACK"); empty for
    // JUCE's choice. Takes effect at the next construction.
    static void SetPreferredDeviceType(const std::string& type);

    ~AudioContext() override;
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    // Lifecycle and devices.
    bool initAudioDeviceManager(int inputs, int outputs);
    bool create();
    bool start();
    bool stop();
    void destroy();
    // Scans the current device type for the names afresh.
    std::vector<std::string> getOutputAudioDeviceNames();
    void setOutputAudioDevice(const std::string& name);
    std::string getCurrentOutputDeviceName();
    // Any thread.
    int getSampleRate() const { return outputSampleRate.load(std::memory_order_relaxed); }
    int getMasterNodeId() const;
    bool isPlaying() const { return playing; }
    void EnablePeakLimiter();
    // The port the DAW plug-in's listener took (see PluginLoopback::kPortVariable);
    // 0 while none listens.
    int pluginListenerPort() const;
    std::pair<int, int> getConnectingChannels();
    // The rest of a device change once the new device's name and rate are known.
    void ApplyDeviceChange(const std::string& name, int rate);

    // Tracks and mix.
    int addTrack(int type);
    bool removeTrack(int track_id);
    void removeAllTracks();
    // GUI thread. Between the two calls (they nest) tracks are added and removed
    // without rebuilding the graph each time; the outermost end rebuilds it once,
    // so adding many tracks costs one rebuild instead of one per track.
    void beginTrackBatch();
    void endTrackBatch();
    void setAISingerUserVolume(int track_id, float volume);
    void setRawAudioUserVolume(int track_id, float volume);
    void setAISingerPanorama(int track_id, float pan);
    void setRawAudioPanorama(int track_id, float pan);
    void setTrackMute(int track_id, bool mute);
    void SetPresetReverbSwitch(int track_id, bool on);
    void SetPresetReverb(int track_id, int type, float level_db);
    void setAISingerSourceVolume(int track_id, float volume);
    void setMasterVolume(float volume);

    // Patterns.
    int64_t addAISingerPattern(int track_id, double real_start, double real_end, double play_start,
                               double play_end);
    bool removeAISingerPattern(int track_id, int64_t pattern_id);
    bool setAISingerPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                                 double play_start, double play_end);
    void MuteAISingerPattern(int track_id, int64_t pattern_id, bool mute);
    // Any thread (rendering delivery). The track's node stays alive for the call
    // even when the GUI thread removes the track meanwhile.
    int64_t addAISingerFragment(int track_id, int64_t pattern_id, std::shared_ptr<Fragment> fragment);
    bool removeAISingerFragment(int track_id, int64_t pattern_id, int64_t fragment_id);
    void SetVolumeCurve(int track_id, int64_t pattern_id, int index, const std::vector<float>& curve);
    int64_t addRawAudioPattern(int track_id, double real_start, double real_end, double play_start,
                               double play_end, const std::string& path);
    bool removeRawAudioPattern(int track_id, int64_t pattern_id);
    bool setRawAudioPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                                 double play_start, double play_end);
    void SetRawAudioPatternPitch(int track_id, int64_t pattern_id, float pitch);
    void MuteRawAudioPattern(int track_id, int64_t pattern_id, bool mute);
    double getRawAudioPatternRealDuration(int track_id, int64_t pattern_id);
    std::shared_ptr<const CachedAudio> getRawAudioPatternWave(int track_id, int64_t pattern_id, double& duration,
                                                              int& sample_rate, int& channels);

    // Transport and metronome.
    void startBeat();
    void stopBeat();
    void seek(double seconds);
    double getPlayPosition();
    void startMetronome();
    void stopMetronome();
    void SetSongTempos(TempoList tempos);
    void SetMetronomeSignatures(SignatureList signatures);

    // MIDI, live notes and the piano.
    std::vector<std::string> getMidiInputNames();
    void SetMIDIInput(int index);
    // The MIDI inputs the system offers now (JUCE's list when empty); tests offer
    // their own devices.
    std::function<juce::Array<juce::MidiDeviceInfo>()> midiInputsOnOffer;
    // The identifiers of the context's MIDI input list, in its order.
    std::vector<std::string> midiInputListIdentifiers() const;
    // MIDI input thread (JUCE's callback; tests feed it directly).
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handleNoteOn(juce::MidiKeyboardState* state, int channel, int note, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState* state, int channel, int note, float velocity) override;
    void stopAllNotes();
    void LiveNoteOn(int track_id, int note);
    void LiveNoteOff(int track_id, int note);
    void SetMidiRecordMode(int mode);
    void PreviewPianoKey(int key);
    bool LoadPianoSample(const std::vector<uint8_t>& bytes, int note);

    // Export.
    bool exportTracksSeparately(const std::vector<int>& track_ids, const std::vector<std::string>& paths,
                                const std::map<std::string, std::string>& tags, int channels, int sample_rate,
                                int bits, double start, double duration);
    bool exportAudio(const std::string& path, const std::map<std::string, std::string>& tags, int channels,
                     int sample_rate, int bits, double start, double duration, bool write_mix);
    void cancelExport();
    void exportEnd();
    bool isExporting() const { return exporting; }
    // The files of the last export that could not be finished and put in place
    // (a full disk): whatever was at those paths before is still there.
    const std::vector<std::string>& unwrittenExportFiles() const { return unwrittenFiles; }

    // For tests and benchmarks.
    juce::AudioProcessorGraph* getGraph() { return graph.get(); }
    FileWriterNode& getExportWriter() { return *exportWriter; }
    PeakLimiterNode* getLimiter() const;
    MetronomeNode* getMetronome() const;
    PianoNode* getPiano() const;
    GainNode* getMasterGain() const;
    int getSubMixerCount() const { return static_cast<int>(subMixers.size()); }
    const ChannelTable& getChannelTable() const { return channelTable; }
    CachedScanDeviceManager* getDeviceManager() { return deviceManager.get(); }
    bool isStarted() const { return started; }
    AheadRenderer* getAheadRenderer() { return aheadRenderer.get(); }
    // Keeps the imported-audio tracks' next seconds in memory for the device.
    AudioReadAhead* getReadAhead() { return readAhead.get(); }
    TransportGate* getTransportGate() { return transportGate.get(); }

private:
    AudioContext();

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buildGraph();
    void connectFixedNodes();
    void logDeviceInfo();
    // The current type's output names, default first; rescan forces a fresh scan.
    std::vector<std::string> OutputDeviceNames(bool rescan);
    juce::Array<juce::MidiDeviceInfo> offeredMidiInputs() const;
    void refreshMidiInputList();
    void attachToDevice();
    NodePtr addSubMixer();
    // Graph changes are batched: every change but the last of an operation defers
    // the graph's rebuild, the last one rebuilds it once.
    bool Connect(uint32_t source, int source_channel, uint32_t destination, int destination_channel,
                 std::vector<Connection>* record = nullptr,
                 juce::AudioProcessorGraph::UpdateKind update = juce::AudioProcessorGraph::UpdateKind::async);
    // How a track's last graph change updates the graph: at once, or inside a batch
    // at the batch's end.
    juce::AudioProcessorGraph::UpdateKind TrackChangeUpdate();
    void ForEachHead(const std::function<void(juce::AudioProcessor&)>& action);
    void ForEachHeadOf(const std::map<int, TrackEntry>& tracks,
                       const std::function<void(juce::AudioProcessor&)>& action);
    // Every play and every export starts from silence: the reverbs' and the
    // limiter's state of what sounded before is cleared at their next block.
    void clearTails();
    void ForEachReverb(const std::function<void(PresetReverbNode&)>& action);

    const TrackEntry* FindTrack(const std::map<int, TrackEntry>& tracks, int track_id) const;
    PanoramaNode* FindPanorama(const std::map<int, TrackEntry>& tracks, int track_id) const;
    PresetReverbNode* FindReverb(int track_id) const;
    AISingerNode* FindSingerNode(int track_id) const;
    // Any thread: a reference that keeps the head node of an AI-singer track alive;
    // null when there is no such track.
    NodePtr SingerNodeHandle(int track_id) const;
    // GUI thread: every change of the AI-singer track map goes through these, so
    // SingerNodeHandle never reads the map while it changes.
    void StoreSingerTrack(int track_id, TrackEntry entry);
    void EraseSingerTrack(int track_id);
    void ClearSingerTracks();
    void RetireAheadChain(const TrackEntry& entry);
    RawAudioNode* FindRawAudioNode(int track_id) const;

    std::unique_ptr<juce::AudioProcessorGraph> graph;
    // Before the player, which tells it of each device block.
    std::unique_ptr<AheadRenderer> aheadRenderer;
    std::unique_ptr<AudioReadAhead> readAhead;
    std::unique_ptr<TransportGate> transportGate;
    std::unique_ptr<juce::AudioProcessorPlayer> player;
    std::unique_ptr<CachedScanDeviceManager> deviceManager;
    std::unique_ptr<FileWriterNode> exportWriter;
    NodePtr metronome, piano, mainMixer, masterGain, limiter, output;
    std::vector<NodePtr> subMixers;
    ChannelTable channelTable;
    std::map<int, TrackEntry> aiSingerTracks;  // keyed by head node id
    // Guards aiSingerTracks against the rendering threads' lookups. Only the GUI
    // thread changes the map, so its own reads go without it; the audio thread
    // never touches either.
    mutable std::mutex singerTracksMutex;
    std::map<int, TrackEntry> rawAudioTracks;
    std::unique_ptr<PluginLoopback> loopback;

    bool exporting = false;
    bool playingBeforeExport = false;
    double positionBeforeExport = 0.0;
    bool metronomeOnBeforeExport = false;
    // Counts exports, so a completion queued by an earlier one is ignored.
    int exportGeneration = 0;
    std::vector<std::string> unwrittenFiles;
    bool started = false;
    bool playing = false;
    int trackBatchDepth = 0;
    bool trackBatchChanged = false;
    bool deviceInitialised = false;
    bool keyboardListening = false;
    bool deviceListening = false;
    AudioFormat engineFormat{2, 44100, 3};
    // engineFormat.sampleRate for readers on other threads.
    std::atomic<int> outputSampleRate{44100};
    std::string currentDeviceName;
    std::vector<std::string> outputDeviceNames;
    juce::MidiKeyboardState keyboardState;
    juce::ReferenceCountedArray<MidiDeviceListEntry> midiInputs;
    juce::ReferenceCountedArray<MidiDeviceListEntry> midiOutputs;
};

// The device's output names, default first, without other devices whose name
// contains "ConfAudio" (a conferencing product's virtual device).
std::vector<std::string> OrderOutputDeviceNames(const juce::StringArray& names, int default_index);

}  // namespace audio
