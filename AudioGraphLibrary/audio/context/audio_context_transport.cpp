// Transport, metronome, MIDI input, live notes and the piano of the audio context.
#include "audio/context/audio_context.h"

#include "audio/audio/audio_read_ahead.h"
#include "audio/audio/transport_gate.h"
#include "audio/engine_hooks.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/live/ahead_renderer.h"
#include "audio/node/ai_singer_node.h"
#include "audio/node/piano_node.h"
#include "audio/reverb/preset_reverb_node.h"
#include "media/codec/ffmpeg_audio_decoder.h"

#include <glog/logging.h>

#include <cstdio>

namespace audio {

namespace {

// How long the transport waits at most for the imported audio's rings after
// a locate or a start; a slower disk gets the song with its missing frames silent.
constexpr std::chrono::milliseconds kRingWait(2000);

bool Decodes(const std::vector<uint8_t>& bytes, int rate) {
    if (bytes.empty()) {
        return false;
    }
    media::FFmpegAudioDecoder decoder;
    const media::AudioFormat format{2, rate, 3};
    const bool opened = decoder.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()), &format);
    decoder.close();
    return opened;
}

}  // namespace

void AudioContext::ForEachHead(const std::function<void(juce::AudioProcessor&)>& action) {
    ForEachHeadOf(aiSingerTracks, action);
    ForEachHeadOf(rawAudioTracks, action);
}

void AudioContext::ForEachHeadOf(const std::map<int, TrackEntry>& tracks,
                                 const std::function<void(juce::AudioProcessor&)>& action) {
    for (const auto& [id, entry] : tracks) {
        if (graph->getNodeForId(entry.chain[0]->nodeID) != nullptr) {
            action(*entry.chain[0]->getProcessor());
        }
    }
}

void AudioContext::ForEachReverb(const std::function<void(PresetReverbNode&)>& action) {
    for (auto& [id, entry] : aiSingerTracks) {
        if (auto* reverb = dynamic_cast<PresetReverbNode*>(entry.chain[1]->getProcessor())) {
            action(*reverb);
        }
    }
}

void AudioContext::clearTails() {
    ForEachReverb([](PresetReverbNode& reverb) { reverb.requestReset(); });
    if (getLimiter() != nullptr) {
        getLimiter()->resetLimiterStages();
    }
}

void AudioContext::startBeat() {
    LOG(INFO) << "audio::AudioContext::startBeat";
    if (graph == nullptr) {
        return;
    }
    const auto start = [](juce::AudioProcessor& head) { dynamic_cast<ProcessorBase&>(head).start(); };
    // Every track starts together once the imported audio's first frames are
    // read from the disk; the device waits for them, not the caller.
    if (!exporting) {
        transportGate->Close(kRingWait);
    }
    // Built before the chains are held, so the device does not play them
    // silent while the reverbs' fresh state is cleared.
    ForEachReverb([](PresetReverbNode& reverb) { reverb.prepareReset(); });
    {
        AheadRenderer::Hold hold(aheadRenderer.get(), true);
        clearTails();
        ForEachHeadOf(aiSingerTracks, start);
    }
    // The singing tracks' first blocks are rendered ahead before the rest
    // starts with them, so the device need not render them itself.
    aheadRenderer->OpenWhenPrimed();
    ForEachHeadOf(rawAudioTracks, start);
    if (!exporting) {
        transportGate->Await(readAhead->Prime());
    }
    if (!exporting && getLimiter() != nullptr) {
        // While exporting the writer drives the graph and the clock stays put.
        getLimiter()->start();
    }
    if (getMetronome() != nullptr) {
        getMetronome()->start();
    }
    playing = true;
}

void AudioContext::stopBeat() {
    LOG(INFO) << "audio::AudioContext::stopBeat";
    if (graph == nullptr) {
        return;
    }
    AheadRenderer::Hold hold(aheadRenderer.get());
    ForEachHead([](juce::AudioProcessor& head) { dynamic_cast<ProcessorBase&>(head).stop(); });
    // Stopped, the device has nothing to wait for (the keyboard's piano plays on).
    transportGate->Open();
    if (getLimiter() != nullptr) {
        getLimiter()->stop();
    }
    if (getMetronome() != nullptr) {
        getMetronome()->stop();
    }
    playing = false;
}

void AudioContext::seek(double seconds) {
    LOG(INFO) << "audio::AudioContext::seek" << " " << seconds;
    if (graph == nullptr) {
        return;
    }
    // The rings start again at the new place; while playing, the transport
    // goes on from there once they hold its first frames, so what follows
    // the locate does not play silent, and the caller does not wait.
    const bool gated = playing && !exporting;
    if (gated) {
        transportGate->Close(kRingWait);
    }
    AheadRenderer::Hold hold(aheadRenderer.get());
    ForEachHead([seconds](juce::AudioProcessor& head) { dynamic_cast<ProcessorBase&>(head).seek(seconds); });
    if (exporting) {
        exportWriter->seek(seconds);
    } else if (getLimiter() != nullptr) {
        getLimiter()->seek(seconds);
    }
    if (getMetronome() != nullptr) {
        getMetronome()->seek(seconds);
    }
    if (!exporting) {
        const uint64_t generation = readAhead->Prime();
        if (gated) {
            transportGate->Await(generation);
        }
    }
}

double AudioContext::getPlayPosition() {
    PeakLimiterNode* node = getLimiter();
    return node != nullptr ? node->getPositionSeconds() : 0.0;
}

void AudioContext::startMetronome() {
    LOG(INFO) << "audio::AudioContext::startMetronome";
    if (MetronomeNode* node = getMetronome()) {
        node->seek(getPlayPosition());
        node->enable();
    }
}

void AudioContext::stopMetronome() {
    LOG(INFO) << "audio::AudioContext::stopMetronome";
    if (MetronomeNode* node = getMetronome()) {
        node->disable();
    }
}

void AudioContext::SetSongTempos(TempoList tempos) {
    std::string text;
    char number[64];
    for (const auto& [start, bpm] : tempos) {
        std::snprintf(number, sizeof number, "[%f, ", start);
        text += number;
        std::snprintf(number, sizeof number, "%f], ", bpm);
        text += number;
    }
    if (text.size() >= 2) {
        text.resize(text.size() - 2);
    }
    LOG(INFO) << "audio::AudioContext::SetSongTempos" << ": " << text;
    if (MetronomeNode* node = getMetronome()) {
        std::vector<MetronomeTempo> list;
        list.reserve(tempos.size());
        for (const auto& [start, bpm] : tempos) {
            list.push_back({start, bpm});
        }
        node->setTempos(std::move(list));
    }
}

void AudioContext::SetMetronomeSignatures(SignatureList signatures) {
    if (MetronomeNode* node = getMetronome()) {
        node->setSignatures(std::move(signatures));
    }
}

juce::Array<juce::MidiDeviceInfo> AudioContext::offeredMidiInputs() const {
    return midiInputsOnOffer ? midiInputsOnOffer() : juce::MidiInput::getAvailableDevices();
}

std::vector<std::string> AudioContext::midiInputListIdentifiers() const {
    std::vector<std::string> identifiers;
    for (const MidiDeviceListEntry* entry : midiInputs) {
        identifiers.push_back(entry->deviceInfo.identifier.toStdString());
    }
    return identifiers;
}

void AudioContext::refreshMidiInputList() {
    const juce::Array<juce::MidiDeviceInfo> available = offeredMidiInputs();
    bool changed = available.size() != midiInputs.size();
    for (int i = 0; !changed && i < available.size(); ++i) {
        changed = !(midiInputs[i]->deviceInfo == available[i]);
    }
    if (!changed) {
        return;
    }
    for (int i = midiInputs.size(); --i >= 0;) {
        if (!available.contains(midiInputs[i]->deviceInfo)) {
            midiInputs.remove(i);  // the entry stops and closes its input
        }
    }
    juce::ReferenceCountedArray<MidiDeviceListEntry> rebuilt;
    for (const juce::MidiDeviceInfo& info : available) {
        MidiDeviceListEntry::Ptr reused;
        for (MidiDeviceListEntry* entry : midiInputs) {
            if (entry->deviceInfo == info) {
                reused = entry;
                break;
            }
        }
        rebuilt.add(reused != nullptr ? reused : MidiDeviceListEntry::Ptr(new MidiDeviceListEntry(info)));
    }
    midiInputs = rebuilt;
}

std::vector<std::string> AudioContext::getMidiInputNames() {
    std::vector<std::string> names;
    for (const juce::MidiDeviceInfo& info : offeredMidiInputs()) {
        names.push_back(info.name.toStdString());
    }
    return names;
}

void AudioContext::SetMIDIInput(int index) {
    LOG(INFO) << "audio::AudioContext::SetMIDIInput" << ", index " << index;
    // The list was made at start: a keyboard plugged in since, or unplugged and
    // back under another identifier, is in it only after a refresh. Inputs still
    // offered keep their entries, and those opened stay open.
    refreshMidiInputList();
    const juce::Array<juce::MidiDeviceInfo> available = offeredMidiInputs();
    if (index < 0 || index >= available.size() || index >= midiInputs.size()) {
        return;
    }
    MidiDeviceListEntry::Ptr entry = midiInputs[index];
    if (entry->inDevice != nullptr) {
        entry->inDevice->stop();
    }
    entry->inDevice = juce::MidiInput::openDevice(entry->deviceInfo.identifier, this);
    if (entry->inDevice != nullptr) {
        entry->inDevice->start();
    }
}

void AudioContext::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) {
    keyboardState.processNextMidiEvent(message);
    const juce::uint8* data = message.getRawData();
    if (message.getRawDataSize() >= 6 && data[0] == 0xF0 && data[1] == 0x7F && data[3] == 0x06) {
        const int command = data[4];
        LOG(INFO) << "Midi machine control " << command;
        if (MidiMachineControlCallback) MidiMachineControlCallback(command);
    }
}

void AudioContext::handleNoteOn(juce::MidiKeyboardState*, int, int note, float) {
    if (MidiNoteCallback) MidiNoteCallback(note, true);
}

void AudioContext::handleNoteOff(juce::MidiKeyboardState*, int, int note, float) {
    if (MidiNoteCallback) MidiNoteCallback(note, false);
}

void AudioContext::stopAllNotes() {
    for (auto& [id, entry] : aiSingerTracks) {
        dynamic_cast<AISingerNode*>(entry.chain[0]->getProcessor())->allNotesOff();
    }
    if (PianoNode* node = getPiano()) {
        node->allNotesOff();
    }
}

void AudioContext::LiveNoteOn(int track_id, int note) {
    if (note < 0 || note > 127) {
        return;
    }
    if (AISingerNode* node = FindSingerNode(track_id)) {
        node->noteOn(note);
    } else if (PianoNode* piano_node = getPiano()) {
        piano_node->noteOn(note);
    }
}

void AudioContext::LiveNoteOff(int track_id, int note) {
    if (note < 0 || note > 127) {
        return;
    }
    if (AISingerNode* node = FindSingerNode(track_id)) {
        node->noteOff(note);
    } else if (PianoNode* piano_node = getPiano()) {
        piano_node->noteOff(note);
    }
}

void AudioContext::SetMidiRecordMode(int mode) {
    AheadRenderer::Hold hold(aheadRenderer.get());
    for (auto& [id, entry] : aiSingerTracks) {
        dynamic_cast<AISingerNode*>(entry.chain[0]->getProcessor())->setMidiRecordMode(mode);
    }
}

void AudioContext::PreviewPianoKey(int key) {
    if (PianoNode* node = getPiano()) {
        node->previewKey(key);
    }
}

bool AudioContext::LoadPianoSample(const std::vector<uint8_t>& bytes, int note) {
    PianoNode* node = getPiano();
    if (node == nullptr) {
        return false;
    }
    const bool in_range = note >= PianoNode::kFirstSampledNote && note <= PianoNode::kLastSampledNote;
    if (in_range && !Decodes(bytes, node->getSampleRate())) {
        // The piano would keep silence for the key; tell the caller instead.
        LOG(ERROR) << "Piano sample for note " << note << " does not decode";
        return false;
    }
    return node->LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), note);
}

}  // namespace audio
