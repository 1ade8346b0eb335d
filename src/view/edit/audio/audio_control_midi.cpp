// AudioControl: MIDI recording, preview notes, the output device and the plug-in.
#include <QDialog>

#include <glog/logging.h>

#include "audio/engine_entry.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/edit/audio/preferences_dialog_seam.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {
constexpr int kCountInBars = 2;

QStringList ToQStringList(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) {
        list.append(QString::fromStdString(name));
    }
    return list;
}
}  // namespace

// The two probes are asked first, track then piano, and a true answer ends the search with
// record_track_ untouched here. Otherwise the current work decides, but only when it is
// unambiguous: one singing track is taken, while none, or two or more, gives false and leaves
// record_track_ as it was.
bool AudioControl::ChooseRecordTrack() {
    if (track_record_probe_ && track_record_probe_()) {
        return true;
    }
    if (piano_record_probe_ && piano_record_probe_()) {
        return true;
    }
    const std::shared_ptr<Work> work = Current();
    if (work == nullptr) {
        return false;
    }
    const QList<std::shared_ptr<Track>> sing_tracks = work->GetSingTracks();
    if (sing_tracks.size() == 1) {
        record_track_ = sing_tracks.first();
        return true;
    }
    return false;
}

// Acts as a toggle: a call during a count-in or a recording stops it and starts nothing new. From
// a running playback recording begins at once; from standstill the count-in comes first. count_in_
// and recording_ are set before the signal goes out, so directly connected receivers see the new
// state, and they are not both true.
void AudioControl::StartMidiRecord() {
    if (count_in_ || recording_) {
        StopMidiRecord();
        return;
    }
    if (is_playing_) {
        count_in_ = false;
        recording_ = true;
        RequestRenderingShutdown();
        emit MidiRecordStatus(kRecordingStarted);
    } else {
        count_in_ = true;
        recording_ = false;
        emit MidiRecordStatus(kCountInStarted);
        count_in_timer_->start();
        BeginCountIn();
    }
    if (EngineOpen()) {
        audio::SetMidiRecordMode(1);
    }
    // Comes last so that the count-in's seek has already moved the engine back to the lead-in.
    StartBeat();
}

// Plays the two bars before the recording start; the metronome counts them in
// over negative times when the start is at the beginning of the song.
void AudioControl::BeginCountIn() {
    const std::shared_ptr<Work> work = Current();
    if (work == nullptr) {
        return;
    }
    const double start = play_pos_;
    const int tick = work->TimeToTick(start);
    const int bar = Work::BarTicks(work->GetBeatAtTick(tick));
    // The lead is measured over the two bars that follow the start, in that place's beat and
    // tempo, then taken off the start. At 120 beats a minute in 4/4 it is 4 seconds: a start at 10
    // seeks to 6, a start at 0 seeks to -4.
    const double lead = work->TickToTime(tick + kCountInBars * bar) - work->TickToTime(tick);
    if (EngineOpen()) {
        audio::seek(start - lead);
    }
    if (!metronome_on_) {
        StartMetronome();
        // Set after StartMetronome, which hands the metronome to the person; only a metronome the
        // count-in itself turned on is marked, so one already running is not switched off with the
        // recording.
        record_metronome_ = true;
    }
}

// Does nothing when idle, so kRecordingStopped is not sent for a recording that never began.
void AudioControl::StopMidiRecord() {
    if (!count_in_ && !recording_) {
        return;
    }
    if (count_in_timer_->isActive()) {
        count_in_timer_->stop();
    }
    if (record_metronome_) {
        StopMetronome();
    }
    const bool engine = EngineOpen();
    if (engine) {
        audio::SetMidiRecordMode(0);
    }
    count_in_ = false;
    recording_ = false;
    record_track_.reset();
    // The flags and the track are cleared first: a receiver that asks from its slot finds the
    // recording over and record_track() null.
    emit MidiRecordStatus(kRecordingStopped);
    if (engine) {
        audio::stopAllNotes();
    }
}

void AudioControl::SetKeyboardPianoShown(bool shown) {
    keyboard_piano_shown_ = shown;
    emit MidiRecordStatus(kKeyboardPianoToggled);
}

// With the engine closed the note is dropped, not kept for later.
void AudioControl::MidiPreviewNoteOn(int track_id, int key) {
    if (EngineOpen()) {
        audio::LiveNoteOn(track_id, key);
    }
}

void AudioControl::MidiPreviewNoteOff(int track_id, int key) {
    if (EngineOpen()) {
        audio::LiveNoteOff(track_id, key);
    }
}

void AudioControl::StopAllNotes() {
    if (EngineOpen()) {
        audio::stopAllNotes();
    }
}

// JUCE changes devices on its message thread, which is this object's thread; the
// switch is queued so the dialog that asks for it does not wait.
void AudioControl::SwitchAudioDevice(const QString& name) {
    const std::string device = name.toUtf8().toStdString();
    QMetaObject::invokeMethod(
        this,
        [this, device] {
            // Checked when the queued call runs, as the engine may have closed since the request.
            // The name is captured by value because the caller's string may be gone by then.
            if (EngineOpen()) {
                audio::setOutputAudioDevice(device);
            }
        },
        Qt::QueuedConnection);
}

QStringList AudioControl::OutputDeviceNames() const {
    return EngineOpen() ? ToQStringList(audio::getOutputAudioDeviceNames()) : QStringList();
}

QString AudioControl::CurrentOutputDeviceName() const {
    return EngineOpen() ? QString::fromStdString(audio::getCurrentOutputDeviceName()) : QString();
}

QStringList AudioControl::MidiInputNames() const {
    return EngineOpen() ? ToQStringList(audio::GetMidiInputNames()) : QStringList();
}

void AudioControl::SelectMidiInput(int index) {
    if (EngineOpen()) {
        audio::SetMIDIInput(index);
    }
}

// Repeated failures lead to a single dialog: while one is open, further reports return at once.
// The pause is requested before the dialog is created, so it goes out even when no dialog can be
// made.
void AudioControl::HandleDeviceFailure() {
    if (prefs_dialog_open_) {
        return;
    }
    emit ForcePause();
    QDialog* dialog = PreferencesDialogSeam::Get().create_dialog(PreferencesDialogSeam::kDevicesTab);
    if (dialog == nullptr) {
        return;
    }
    // Set only once a dialog exists; set earlier, a failed creation would leave it true and block
    // later reports.
    prefs_dialog_open_ = true;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        prefs_dialog_open_ = false;
        // The dialog is still emitting finished here, so its deletion waits for the event loop.
        dialog->deleteLater();
    });
    dialog->show();
}

void AudioControl::HandleDecodedAudioInMemory() {
    if (!decoded_audio_in_memory_told_) {
        decoded_audio_in_memory_told_ = true;
        emit DecodedAudioInMemory();
    }
}

void AudioControl::HandlePluginConnection(bool connected) {
    LOG(INFO) << "连接状态 " << (connected ? 1 : 0);
    plugin_connected_ = connected;
    emit VSTStatusChanged(false);
}

// Only records the state and announces it; the transport is not started here.
void AudioControl::HandlePluginPlay() {
    LOG(INFO) << "调用播放接口";
    plugin_playing_ = true;
    emit VSTStatusChanged(true);
}

void AudioControl::HandlePluginStop() {
    LOG(INFO) << "调用停止接口";
    plugin_playing_ = false;
    emit VSTStatusChanged(true);
}

void AudioControl::HandlePluginSeek(double seconds) {
    LOG(INFO) << "定位到 " << seconds << " 秒";
    SetPlayPosition(seconds, true);
}

}  // namespace quorvel
