// Tracks, patterns and mix controls of the audio context.
#include "audio/context/audio_context.h"

#include "audio/ai/fragment.h"
#include "audio/audio/audio_read_ahead.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/live/ahead_chain.h"
#include "audio/live/ahead_renderer.h"
#include "audio/node/ai_singer_node.h"
#include "audio/node/gain_node.h"
#include "audio/node/panorama_node.h"
#include "audio/node/raw_audio_node.h"
#include "audio/reverb/preset_reverb_node.h"

#include <glog/logging.h>

#include <chrono>
#include <cmath>

namespace audio {

namespace {

using Graph = juce::AudioProcessorGraph;
// Asks the graph to put off its rebuild. Steps inside a group of changes use it, and the last step
// picks its kind through TrackChangeUpdate, so a group costs one immediate rebuild at most.
constexpr Graph::UpdateKind kDeferred = Graph::UpdateKind::async;

// Gives null both for a null node and for a node whose processor is of another type, so callers
// need a single check.
template <typename T>
T* ProcessorOfNode(const Graph::Node* node) {
    return node != nullptr ? dynamic_cast<T*>(node->getProcessor()) : nullptr;
}

template <typename T>
T* NodeProcessor(Graph* graph, int id) {
    // The sign is tested before the cast, since -1 would otherwise turn into the large unsigned id
    // 4294967295.
    if (graph == nullptr || id < 0) {
        return nullptr;
    }
    return ProcessorOfNode<T>(graph->getNodeForId(Graph::NodeID(static_cast<uint32_t>(id))));
}

}  // namespace

// Builds a track's node chain, wires it to a pair of mixer channels and returns the track id, or
// -1 on failure. Type 0 makes singer, reverb and panorama; type 1 makes raw audio and panorama.
// The order in the chain matters: other methods take the head as entry 0, the reverb as entry 1
// and the panorama as the last entry.
int AudioContext::addTrack(int type) {
    const auto began = std::chrono::steady_clock::now();
    if (type != 0 && type != 1) {
        return -1;
    }
    const auto [left, right] = getConnectingChannels();
    if (left < 0 || right < 0) {
        LOG(INFO) << "Can not get mixer channels, add track failed";
        return -1;
    }
    const int rate = engineFormat.sampleRate;
    TrackEntry entry;
    // The channel pair is kept in the entry because removeTrack has to release exactly these two.
    entry.left = left;
    entry.right = right;
    if (type == 0) {
        // The singer and its reverb are rendered ahead while they play; the
        // panorama (fader, pan, mute) stays on the device's pass.
        auto singer = std::make_unique<AISingerNode>();
        auto reverb = std::make_unique<PresetReverbNode>(static_cast<float>(rate));
        // The ahead chain is built from the objects while the unique pointers still own them.
        // Moving those pointers into the graph below hands over ownership but does not move the
        // objects, so their addresses stay the same.
        entry.ahead = std::make_shared<AheadChain>(*singer, *reverb);
        singer->setAheadChain(entry.ahead, false);
        reverb->setAheadChain(entry.ahead, true);
        entry.chain.push_back(graph->addNode(std::move(singer), {}, kDeferred));
        entry.chain.push_back(graph->addNode(std::move(reverb), {}, kDeferred));
        entry.chain.push_back(graph->addNode(std::make_unique<PanoramaNode>(), {}, kDeferred));
    } else {
        entry.chain.push_back(graph->addNode(std::make_unique<RawAudioNode>(), {}, kDeferred));
        entry.chain.push_back(graph->addNode(std::make_unique<PanoramaNode>(), {}, kDeferred));
    }
    // The track id is the graph id of the head node. That is why FindSingerNode and
    // FindRawAudioNode can ask the graph directly without going through the track maps.
    const int track_id = static_cast<int>(entry.chain[0]->nodeID.uid);
    auto* head = dynamic_cast<ProcessorBase*>(entry.chain[0]->getProcessor());
    auto* panorama = dynamic_cast<PanoramaNode*>(entry.chain.back()->getProcessor());
    if (type == 0) {
        // All three nodes report under the track id rather than their own node ids, so their
        // meters belong to the same track.
        for (const NodePtr& node : entry.chain) {
            dynamic_cast<ProcessorBase*>(node->getProcessor())->setMeterId(track_id);
        }
        LOG(INFO) << "AISingerTrack ID-" << track_id << ", Connection(" << left << ", " << right << ")";
    } else {
        head->setNodeId(track_id);
        panorama->setMeterId(track_id);
        LOG(INFO) << "RawAudioTrack ID-" << track_id << ", Connection(" << left << ", " << right << ")";
    }
    // Joins each node to the next, left to left and right to right. Every connection is recorded
    // in the entry, which removeTrack walks later to undo them.
    for (size_t i = 0; i + 1 < entry.chain.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            Connect(entry.chain[i]->nodeID.uid, side, entry.chain[i + 1]->nodeID.uid, side, &entry.connections);
        }
    }
    const uint32_t last = entry.chain.back()->nodeID.uid;
    // The quotient picks the sub mixer and the remainder its input. A left channel of 2 *
    // kPerMixer + 3 goes to input 3 of sub mixer 2.
    Connect(last, 0, subMixers[static_cast<size_t>(left / ChannelTable::kPerMixer)]->nodeID.uid,
            left % ChannelTable::kPerMixer, &entry.connections);
    // The last connection carries the update kind for the whole group: outside a batch the graph
    // is rebuilt here, once, with all nodes and connections in place.
    Connect(last, 1, subMixers[static_cast<size_t>(right / ChannelTable::kPerMixer)]->nodeID.uid,
            right % ChannelTable::kPerMixer, &entry.connections, TrackChangeUpdate());

    if (playing) {
        // A track added during playback joins in step with the master clock.
        head->setPosition(getLimiter()->getPosition());
        head->start();
    }
    head->setSampleRate(rate);
    if (type == 0) {
        // The entry is moved away here, so nothing below may read it; track_id was copied out
        // earlier for that reason.
        StoreSingerTrack(track_id, std::move(entry));
    } else {
        // The read-ahead track is registered before the entry goes into the map. head still points
        // at the processor, which the graph node owns.
        readAhead->Add(dynamic_cast<RawAudioNode*>(head)->readAheadTrack());
        rawAudioTracks[track_id] = std::move(entry);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    LOG(INFO) << "audio::AudioContext::addTrack" << ", " << "elapsed time in milliseconds: " << elapsed.count()
              << " ns";
    return track_id;
}

// Undoes addTrack: connections, nodes, channels and finally the map entry. Returns false for a
// negative id, an id the graph does not know, or a node that heads no track.
bool AudioContext::removeTrack(int track_id) {
    if (track_id < 0) {
        return false;
    }
    if (graph == nullptr || graph->getNodeForId(Graph::NodeID(static_cast<uint32_t>(track_id))) == nullptr) {
        LOG(ERROR) << "Can not found node " << track_id << " in audio graph";
        return false;
    }
    const bool singer = aiSingerTracks.count(track_id) != 0;
    std::map<int, TrackEntry>& tracks = singer ? aiSingerTracks : rawAudioTracks;
    auto found = tracks.find(track_id);
    // Reached by ids that exist in the graph but are not track heads, such as a panorama's own
    // node id.
    if (found == tracks.end()) {
        LOG(INFO) << "Remove track " << track_id << " failed";
        return false;
    }
    TrackEntry& entry = found->second;
    for (const Connection& connection : entry.connections) {
        graph->removeConnection(connection, kDeferred);
    }
    for (size_t i = 0; i < entry.chain.size(); ++i) {
        // Only the removal of the last node may rebuild at once; the earlier ones are deferred so
        // that the graph is not rebuilt around a half removed chain.
        graph->removeNode(entry.chain[i]->nodeID, i + 1 == entry.chain.size() ? TrackChangeUpdate() : kDeferred);
    }
    channelTable.Release(entry.left);
    channelTable.Release(entry.right);
    if (singer) {
        // entry refers into the map, so its channels are released and logged before the erase that
        // ends its life.
        LOG(INFO) << "Track ID-" << track_id << ", Connection(" << entry.left << ", " << entry.right << ")";
        // Singer entries go through EraseSingerTrack because that map is guarded by a mutex and
        // the ahead renderer must let go of the chain. Raw audio entries are erased directly.
        EraseSingerTrack(track_id);
    } else {
        tracks.erase(found);
    }
    return true;
}

// Chooses how the final step of a track change updates the graph. Outside a batch it is a
// synchronous rebuild; inside one it is deferred, and the flag tells endTrackBatch that a rebuild
// is owed.
Graph::UpdateKind AudioContext::TrackChangeUpdate() {
    if (trackBatchDepth > 0) {
        trackBatchChanged = true;
        return kDeferred;
    }
    return Graph::UpdateKind::sync;
}

// Batches nest by counting. Each call needs a matching endTrackBatch, or later track changes stay
// deferred.
void AudioContext::beginTrackBatch() { ++trackBatchDepth; }

// Closes one batch level and rebuilds when the outermost one ends. With two begins, three added
// tracks and two ends, the first end lowers the depth from 2 to 1 and returns; the second reaches
// 0 and does one rebuild for all three.
void AudioContext::endTrackBatch() {
    // The zero test comes first and short-circuits the decrement, so an unmatched end leaves the
    // depth at 0.
    if (trackBatchDepth == 0 || --trackBatchDepth > 0) {
        return;
    }
    // A batch in which no track changed skips the rebuild.
    if (trackBatchChanged && graph != nullptr) {
        trackBatchChanged = false;
        // Removes nothing (every connection made is legal) but rebuilds now.
        graph->removeIllegalConnections(Graph::UpdateKind::sync);
    }
}

void AudioContext::removeAllTracks() {
    for (std::map<int, TrackEntry>* tracks : {&aiSingerTracks, &rawAudioTracks}) {
        // removeTrack erases the entry it is given, which would invalidate an iterator to it, so
        // the first element is fetched anew each round.
        while (!tracks->empty()) {
            removeTrack(tracks->begin()->first);
        }
    }
}

// The returned pointer goes into the map and is good only until that track is erased. No lock is
// taken here, unlike in SingerNodeHandle.
const AudioContext::TrackEntry* AudioContext::FindTrack(const std::map<int, TrackEntry>& tracks,
                                                        int track_id) const {
    const auto found = tracks.find(track_id);
    return found != tracks.end() ? &found->second : nullptr;
}

// The map passed in decides which kind of track is accepted; an id from the other map gives null.
PanoramaNode* AudioContext::FindPanorama(const std::map<int, TrackEntry>& tracks, int track_id) const {
    const TrackEntry* entry = FindTrack(tracks, track_id);
    return entry != nullptr ? dynamic_cast<PanoramaNode*>(entry->chain.back()->getProcessor()) : nullptr;
}

// Only singer tracks are searched, since raw audio chains have no reverb and their entry 1 is the
// panorama.
PresetReverbNode* AudioContext::FindReverb(int track_id) const {
    const TrackEntry* entry = FindTrack(aiSingerTracks, track_id);
    return entry != nullptr ? dynamic_cast<PresetReverbNode*>(entry->chain[1]->getProcessor()) : nullptr;
}

// Returns a plain pointer that does not keep the node alive. The id of a raw audio track gives
// null, because its processor has another type.
AISingerNode* AudioContext::FindSingerNode(int track_id) const { return NodeProcessor<AISingerNode>(graph.get(), track_id); }

// Returns a counted handle copied under the lock. The node therefore stays alive for the caller
// even if the track is erased right afterwards, and the lock need not be held while the node is
// used.
AudioContext::NodePtr AudioContext::SingerNodeHandle(int track_id) const {
    std::lock_guard<std::mutex> lock(singerTracksMutex);
    const auto found = aiSingerTracks.find(track_id);
    return found != aiSingerTracks.end() ? found->second.chain[0] : nullptr;
}

void AudioContext::StoreSingerTrack(int track_id, TrackEntry entry) {
    // Both parts are optional: without a renderer, or for an entry with no ahead chain, only the
    // map is updated.
    if (aheadRenderer != nullptr && entry.ahead != nullptr) {
        aheadRenderer->Add(entry.ahead);
    }
    // The lock covers just the map write, not the call into the renderer above.
    std::lock_guard<std::mutex> lock(singerTracksMutex);
    aiSingerTracks[track_id] = std::move(entry);
}

// Takes the entry out of the map under the lock, then retires its ahead chain and releases the
// nodes without it. An unknown id does nothing.
void AudioContext::EraseSingerTrack(int track_id) {
    // Declared outside the locked block so that the entry outlives the lock and is destroyed only
    // when the method returns, after RetireAheadChain.
    TrackEntry gone;
    {
        std::lock_guard<std::mutex> lock(singerTracksMutex);
        const auto found = aiSingerTracks.find(track_id);
        if (found == aiSingerTracks.end()) {
            return;
        }
        gone = std::move(found->second);
        aiSingerTracks.erase(found);
    }
    RetireAheadChain(gone);
    // The nodes are released outside the lock; a rendering thread may still hold one.
}

// Empties the map in one swap and retires the chains afterwards, outside the lock. It does not
// touch the graph or the channel table; removeAllTracks is the path that also takes down nodes and
// channels.
void AudioContext::ClearSingerTracks() {
    std::map<int, TrackEntry> gone;
    {
        std::lock_guard<std::mutex> lock(singerTracksMutex);
        gone.swap(aiSingerTracks);
    }
    for (auto& [id, entry] : gone) {
        RetireAheadChain(entry);
    }
}

void AudioContext::RetireAheadChain(const TrackEntry& entry) {
    // Before the nodes go: no worker renders them from here on.
    if (aheadRenderer != nullptr && entry.ahead != nullptr) {
        aheadRenderer->Remove(entry.ahead);
    }
}

RawAudioNode* AudioContext::FindRawAudioNode(int track_id) const {
    return NodeProcessor<RawAudioNode>(graph.get(), track_id);
}

// Sets the fader on the panorama, after the reverb, so dry and reverberated sound change together.
// The volume is clamped first.
void AudioContext::setAISingerUserVolume(int track_id, float volume) {
    LOG(INFO) << "Node id " << track_id << ", volume " << volume;
    if (PanoramaNode* node = FindPanorama(aiSingerTracks, track_id)) {
        node->setGain(GainNode::ClampGain(volume));
    } else {
        LOG(ERROR) << "Could not found node " << track_id;
    }
}

void AudioContext::setRawAudioUserVolume(int track_id, float volume) {
    LOG(INFO) << "audio::AudioContext::setRawAudioUserVolume" << ", track ID " << track_id << ", volume " << volume;
    if (PanoramaNode* node = FindPanorama(rawAudioTracks, track_id)) {
        node->setGain(GainNode::ClampGain(volume));
    } else {
        LOG(ERROR) << "Could not found track " << track_id;
    }
}

void AudioContext::setAISingerPanorama(int track_id, float pan) {
    if (PanoramaNode* node = FindPanorama(aiSingerTracks, track_id)) {
        node->setPan(pan);
    } else {
        LOG(INFO) << "Could not find track " << track_id;
    }
}

void AudioContext::setRawAudioPanorama(int track_id, float pan) {
    LOG(INFO) << "audio::AudioContext::setRawAudioPanorama" << ", track " << track_id << ", pan " << pan;
    if (PanoramaNode* node = FindPanorama(rawAudioTracks, track_id)) {
        node->setPan(pan);
    } else {
        LOG(ERROR) << "Could not find track " << track_id;
    }
}

// Searches the singers first, then the raw audio tracks. Track ids are node ids of one graph, so
// an id cannot belong to both.
void AudioContext::setTrackMute(int track_id, bool mute) {
    LOG(INFO) << "audio::AudioContext::setTrackMute" << ", track ID " << track_id << ", mute " << mute;
    PanoramaNode* node = FindPanorama(aiSingerTracks, track_id);
    if (node == nullptr) {
        node = FindPanorama(rawAudioTracks, track_id);
    }
    if (node != nullptr) {
        node->setMute(mute);
    } else {
        LOG(INFO) << "Could not found track";
    }
}

void AudioContext::SetPresetReverbSwitch(int track_id, bool on) {
    LOG(INFO) << "audio::AudioContext::SetPresetReverbSwitch" << ", track " << track_id << ", on " << on;
    if (PresetReverbNode* node = FindReverb(track_id)) {
        node->setOn(on ? 1 : 0);
    } else {
        LOG(INFO) << "Could not found node " << track_id;
    }
}

void AudioContext::SetPresetReverb(int track_id, int type, float level_db) {
    LOG(INFO) << "track_id " << track_id << ", type " << type << ", db " << level_db;
    if (PresetReverbNode* node = FindReverb(track_id)) {
        node->setPreset(type, level_db);
        LOG(INFO) << "Ratio " << node->wetRatio();
    } else {
        LOG(INFO) << "Could not found node " << track_id;
    }
}

// Acts on the singer node at the head of the chain, so it also changes what the reverb receives,
// unlike setAISingerUserVolume. An unknown track is ignored.
void AudioContext::setAISingerSourceVolume(int track_id, float volume) {
    LOG(INFO) << "Track ID " << track_id << ", volume " << volume;
    if (AISingerNode* node = FindSingerNode(track_id)) {
        LOG(INFO) << "audio::AISingerNode::setSourceVolume" << ", volume " << volume;
        node->setSourceVolume(GainNode::ClampGain(volume));
    }
}

void AudioContext::setMasterVolume(float volume) {
    LOG(INFO) << "audio::AudioContext::setMasterVolume" << ", volume " << volume;
    if (GainNode* node = getMasterGain()) {
        node->setGain(GainNode::ClampGain(volume));
    }
}

// Returns what the node's addPattern gives, 0 for a negative track id, or -1 when no singer has
// this id. addRawAudioPattern differs: it answers -1 in both cases.
int64_t AudioContext::addAISingerPattern(int track_id, double real_start, double real_end, double play_start,
                                         double play_end) {
    LOG(INFO) << "audio::AudioContext::addAISingerPattern" << ", track id " << track_id << ", real_start "
              << real_start << ", real_end " << real_end << ", play_start " << play_start << ", play_end "
              << play_end;
    if (track_id < 0) {
        return 0;
    }
    AISingerNode* node = FindSingerNode(track_id);
    if (node == nullptr) {
        LOG(ERROR) << "Add pattern failed";
        return -1;
    }
    return node->addPattern(real_start, real_end, play_start, play_end);
}

bool AudioContext::removeAISingerPattern(int track_id, int64_t pattern_id) {
    LOG(INFO) << "audio::AudioContext::removeAISingerPattern" << ", track ID " << track_id << ", pattern ID "
              << pattern_id;
    AISingerNode* node = FindSingerNode(track_id);
    // A missing track and a removal refused by the node both come back as false.
    return node != nullptr && node->removePattern(pattern_id);
}

bool AudioContext::setAISingerPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                                           double play_start, double play_end) {
    LOG(INFO) << "audio::AudioContext::setAISingerPatternRange" << ", track " << track_id << ", pattern "
              << pattern_id << ", realStart " << real_start << ", realEnd " << real_end << ", playStart "
              << play_start << ", playEnd " << play_end;
    AISingerNode* node = FindSingerNode(track_id);
    return node != nullptr && node->setPatternRange(pattern_id, real_start, real_end, play_start, play_end);
}

void AudioContext::MuteAISingerPattern(int track_id, int64_t pattern_id, bool mute) {
    LOG(INFO) << "audio::AudioContext::MuteAISingerPattern" << ", track ID" << track_id << ", pattern ID "
              << pattern_id;
    if (AISingerNode* node = FindSingerNode(track_id)) {
        node->setPatternMute(pattern_id, mute);
    }
}

// Hands a fragment to a pattern of a singer track; a null fragment, a negative id or an unknown
// track gives -1. It looks the track up through the locked handle rather than FindSingerNode, so
// it does not read the map while another thread stores or erases a track.
int64_t AudioContext::addAISingerFragment(int track_id, int64_t pattern_id, std::shared_ptr<Fragment> fragment) {
    if (fragment == nullptr || track_id < 0 || pattern_id < 0) {
        return -1;
    }
    // This local handle must last until addFragment returns, since it is what keeps the node alive
    // if the track is removed meanwhile.
    const NodePtr handle = SingerNodeHandle(track_id);
    auto* node = ProcessorOfNode<AISingerNode>(handle.get());
    return node != nullptr ? node->addFragment(pattern_id, std::move(fragment)) : -1;
}

bool AudioContext::removeAISingerFragment(int track_id, int64_t pattern_id, int64_t fragment_id) {
    // Uses the same kind of handle as addAISingerFragment, for the same reason.
    const NodePtr handle = SingerNodeHandle(track_id);
    auto* node = ProcessorOfNode<AISingerNode>(handle.get());
    return node != nullptr && node->removeFragment(pattern_id, fragment_id);
}

void AudioContext::SetVolumeCurve(int track_id, int64_t pattern_id, int index, const std::vector<float>& curve) {
    LOG(INFO) << "audio::AudioContext::SetVolumeCurve" << ", track id " << track_id << ", pattern id " << pattern_id
              << ", index " << index << ", curve size " << curve.size();
    if (AISingerNode* node = FindSingerNode(track_id)) {
        node->setVolumeCurve(pattern_id, index, curve);
    }
}

// Unlike a singer pattern, which gets its sound from fragments added later, this one names its
// audio file at once.
int64_t AudioContext::addRawAudioPattern(int track_id, double real_start, double real_end, double play_start,
                                         double play_end, const std::string& path) {
    LOG(INFO) << "audio::AudioContext::addRawAudioPattern" << ", node " << track_id << ", realStart " << real_start
              << ", realEnd " << real_end << ", playStart " << play_start << ", playEnd " << play_end << ", path "
              << path;
    RawAudioNode* node = FindRawAudioNode(track_id);
    if (node == nullptr) {
        LOG(ERROR) << "Raw audio node is nullptr";
        return -1;
    }
    return node->addPattern(real_start, real_end, play_start, play_end, path);
}

bool AudioContext::removeRawAudioPattern(int track_id, int64_t pattern_id) {
    LOG(INFO) << "audio::AudioContext::removeRawAudioPattern" << ", track " << track_id << ", pattern "
              << pattern_id;
    RawAudioNode* node = FindRawAudioNode(track_id);
    return node != nullptr && node->removePattern(pattern_id);
}

bool AudioContext::setRawAudioPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                                           double play_start, double play_end) {
    LOG(INFO) << "audio::AudioContext::setRawAudioPatternRange" << ", track " << track_id << ", pattern "
              << pattern_id << ", realStart " << real_start << ", realEnd " << real_end << ", playStart "
              << play_start << ", playEnd " << play_end;
    RawAudioNode* node = FindRawAudioNode(track_id);
    return node != nullptr && node->setPatternRange(pattern_id, real_start, real_end, play_start, play_end);
}

void AudioContext::SetRawAudioPatternPitch(int track_id, int64_t pattern_id, float pitch) {
    LOG(INFO) << "audio::AudioContext::SetRawAudioPatternPitch" << ", track " << track_id << ", pattern "
              << pattern_id << ", pitch " << pitch;
    if (RawAudioNode* node = FindRawAudioNode(track_id)) {
        node->setPatternPitch(pattern_id, pitch);
    }
}

void AudioContext::MuteRawAudioPattern(int track_id, int64_t pattern_id, bool mute) {
    LOG(INFO) << "audio::AudioContext::MuteRawAudioPattern" << ", track " << track_id << ", pattern " << pattern_id
              << ", mute" << mute;
    if (RawAudioNode* node = FindRawAudioNode(track_id)) {
        node->setPatternMute(pattern_id, mute);
    }
}

// Returns 0.0 when the track is missing, so a caller cannot tell that case from a real zero length
// by the value alone.
double AudioContext::getRawAudioPatternRealDuration(int track_id, int64_t pattern_id) {
    RawAudioNode* node = FindRawAudioNode(track_id);
    if (node == nullptr) {
        LOG(INFO) << "Pattern " << pattern_id << " not found";
        return 0.0;
    }
    const double duration = node->getPatternDuration(pattern_id);
    LOG(INFO) << "audio::AudioContext::getRawAudioPatternRealDuration" << ", track " << track_id << ", pattern "
              << pattern_id << ", duration " << duration;
    return duration;
}

// The last three parameters are outputs. When the track is not found they keep the values the
// caller passed in, so the returned pointer has to be checked before they are used.
std::shared_ptr<const CachedAudio> AudioContext::getRawAudioPatternWave(int track_id, int64_t pattern_id,
                                                                        double& duration, int& sample_rate,
                                                                        int& channels) {
    RawAudioNode* node = FindRawAudioNode(track_id);
    return node != nullptr ? node->getWaveData(pattern_id, duration, sample_rate, channels) : nullptr;
}

}  // namespace audio
