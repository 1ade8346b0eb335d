// Offline export of the mix or of single tracks.
#include "audio/context/audio_context.h"

#include "audio/audio/audio_read_ahead.h"
#include "audio/engine_entry.h"
#include "audio/engine_hooks.h"
#include "audio/export/chain_prerender.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/live/ahead_renderer.h"
#include "audio/node/export_format.h"
#include "audio/node/panorama_node.h"

#include <glog/logging.h>

#include <algorithm>

namespace audio {

// Opens one encoder per track on that track's panorama node, then runs a normal export pass with
// the mix output switched off, so the track files fill up as the graph is rendered. One opened
// encoder is enough to go on, and ids that name no track are skipped.
bool AudioContext::exportTracksSeparately(const std::vector<int>& track_ids, const std::vector<std::string>& paths,
                                          const std::map<std::string, std::string>& tags, int channels,
                                          int sample_rate, int bits, double start, double duration) {
    LOG(INFO) << "Export audio " << "Channel count " << channels << ", sample rate " << sample_rate << ", bits "
              << bits << ", start " << start << ", duration " << duration;
    // A zero duration and NaN values get through these comparisons; exportAudio turns away such a
    // duration with its own test.
    if (duration < 0.0 || duration > kLongestExportSeconds || start < 0.0 || start > kLongestExportSeconds) {
        return false;
    }
    if (track_ids.empty() || paths.empty()) {
        LOG(ERROR) << "Export audio failed: no track to export";
        return false;
    }
    // The master node's id stands for the whole mix, so this case writes a single mixed file and
    // opens no track encoder.
    if (track_ids.size() == 1 && track_ids[0] == getMasterNodeId()) {
        return exportAudio(paths[0], tags, channels, sample_rate, bits, start, duration, true);
    }
    if (exporting) {
        // Opening the tracks' files now would cut into the running export.
        LOG(ERROR) << "Export audio failed";
        return false;
    }
    int opened = 0;
    // Ids and paths pair up by index and the shorter list sets the count: three ids with two paths
    // open at most two files.
    for (size_t i = 0; i < track_ids.size() && i < paths.size(); ++i) {
        PanoramaNode* node = FindPanorama(aiSingerTracks, track_ids[i]);
        if (node == nullptr) {
            node = FindPanorama(rawAudioTracks, track_ids[i]);
        }
        if (node != nullptr &&
            node->openTrackEncoder(paths[i], tags, channels, sample_rate, bits, engineFormat.sampleRate)) {
            ++opened;
        }
    }
    if (opened == 0) {
        LOG(ERROR) << "Export audio failed: no track to export";
        return false;
    }
    // With write_mix false the first path is never prepared as an output file; it only feeds the
    // sample format and the log line.
    return exportAudio(paths[0], tags, channels, sample_rate, bits, start, duration, false);
}

bool AudioContext::exportAudio(const std::string& path, const std::map<std::string, std::string>& tags,
                               int channels, int sample_rate, int bits, double start, double duration,
                               bool write_mix) {
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // durations.
    if (!(duration > 0.0)) {
        return false;
    }
    start = std::max(start, 0.0);
    const int sample_format = ExportSampleFormat(path, channels, bits);
    LOG(INFO) << "audio::AudioContext::exportAudio" << ", path " << path << ", channel count " << channels
              << ", sample rate " << sample_rate << ", sample format " << sample_format << ", start " << start
              << ", duration " << duration;
    // Checked before any engine state changes, so a refusal here needs no exportEnd to undo it.
    if (exporting || graph == nullptr || getLimiter() == nullptr) {
        LOG(ERROR) << "Export audio failed";
        return false;
    }
    exporting = true;
    // Each export gets its own number, which lets a finish message still queued from an earlier
    // one be recognised and dropped.
    ++exportGeneration;
    unwrittenFiles.clear();
    // The writer renders the chains itself, from the play position on.
    aheadRenderer->SetEnabled(false);
    // The writer outruns the clock: the audio tracks read their files themselves.
    readAhead->SetDirect(true);
    // These three values must be read before stopBeat and stop change them; exportEnd uses them to
    // bring playback and metronome back.
    playingBeforeExport = playing;
    positionBeforeExport = getPlayPosition();
    metronomeOnBeforeExport = getMetronome()->isEnabled();
    if (playing) {
        stopBeat();
    }
    stop();

    exportWriter->setGraph(graph.get());
    // A singing track's singer and reverb take nothing from other nodes: the
    // writer's helpers render them side by side.
    std::vector<std::shared_ptr<ChainPrerender>> chains;
    // Entries 0 and 1 of a singing track's chain are the singer and the reverb, in the order
    // addTrack pushes them. The panorama is left out and stays with the graph.
    for (const auto& [id, entry] : aiSingerTracks) {
        chains.push_back(std::make_shared<ChainPrerender>(std::vector<NodePtr>{entry.chain[0], entry.chain[1]}));
    }
    exportWriter->setPrerenderedChains(std::move(chains));
    exportWriter->setEncode(write_mix);
    if (write_mix) {
        exportWriter->setOutputFormat({channels, sample_rate, sample_format});
        // For file types that take a bit rate, the bits argument carries that rate.
        if (ExportTakesBitRate(path)) {
            exportWriter->setBitRate(bits);
        }
        exportWriter->setTags(tags);
        // The engine has already been switched over by now, so a failure has to go through
        // exportEnd to restore it.
        if (!exportWriter->prepare(path)) {
            LOG(ERROR) << "Export audio failed";
            exportEnd();
            return false;
        }
    }
    seek(start);
    // The end is a position on the timeline, not a length: start 10 and duration 5 give 15.
    exportWriter->setEnd(start + duration);
    startBeat();
    stopMetronome();
    // The engine is put back on the message thread, where every other engine
    // change happens, once the writer has written the last block.
    const int generation = exportGeneration;
    // Only the generation number is captured, not this, because the context may be gone by the
    // time the message runs; it is looked up again there.
    exportWriter->setOnFinished([generation] {
        juce::MessageManager::callAsync([generation] {
            if (!AudioContext::Exists()) {
                return;
            }
            AudioContext* context = AudioContext::GetInstance();
            // If export 1 finishes but export 2 starts before this message is handled, 1 no longer
            // equals 2 and the running export is left alone.
            if (context->exportGeneration != generation) {
                return;
            }
            // After a cancel with no newer export, the flag is already false: the engine is not
            // restored twice, but the callback still runs.
            if (context->exporting) {
                context->exportEnd();
            }
            if (ExportEndCallback) ExportEndCallback();
        });
    });
    if (!exportWriter->start()) {
        LOG(ERROR) << "Export audio failed";
        // Cancelling rather than just ending also drops the track encoders opened by
        // exportTracksSeparately.
        cancelExport();
        return false;
    }
    return true;
}

void AudioContext::cancelExport() {
    LOG(INFO) << "audio::AudioContext::cancelExport";
    if (!exporting) {
        return;
    }
    // The writer is stopped before the encoders are cancelled, so that it is no longer rendering
    // into them.
    exportWriter->cancel();
    // A cancelled export leaves no partial files behind.
    exportWriter->stop();
    for (std::map<int, TrackEntry>* tracks : {&aiSingerTracks, &rawAudioTracks}) {
        for (auto& [id, entry] : *tracks) {
            // The panorama is the last node in both kinds of chain, three nodes long for singers
            // and two for raw audio.
            dynamic_cast<PanoramaNode*>(entry.chain.back()->getProcessor())->cancelTrackEncoder();
        }
    }
    exportEnd();
}

void AudioContext::exportEnd() {
    LOG(INFO) << "audio::AudioContext::exportEnd";
    // Cleared ahead of the graph check, so the flag does not stay set when there is no graph to
    // restore.
    exporting = false;
    if (graph == nullptr) {
        return;
    }
    stopBeat();
    // The writer stops first because the loop below closes the encoders that its rendering feeds.
    exportWriter->stop();
    // The end may come twice (the writer's, then a cancel): each file counts once.
    const auto unwritten = [this](const std::string& path) {
        if (!path.empty() && std::find(unwrittenFiles.begin(), unwrittenFiles.end(), path) == unwrittenFiles.end()) {
            unwrittenFiles.push_back(path);
        }
    };
    unwritten(exportWriter->unplacedFile());
    for (std::map<int, TrackEntry>* tracks : {&aiSingerTracks, &rawAudioTracks}) {
        for (auto& [id, entry] : *tracks) {
            unwritten(dynamic_cast<PanoramaNode*>(entry.chain.back()->getProcessor())->closeTrackEncoder());
        }
    }
    getLimiter()->resetLimiterStages();
    aheadRenderer->SetEnabled(true);
    readAhead->SetDirect(false);
    if (!started) {
        attachToDevice();
    }
    if (metronomeOnBeforeExport) {
        startMetronome();
    }
    // Runs after the device and the ahead renderer are back, so playback resumes in the normal
    // live setup at the saved position.
    if (playingBeforeExport) {
        seek(positionBeforeExport);
        startBeat();
    }
}

}  // namespace audio
