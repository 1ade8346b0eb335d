// MIDI, audio and voice-to-MIDI imports of the track view's controller.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>

#include "models/provider/model_provider.h"
#include "models/service/undo_module_service.h"
#include "platform/platform_integration.h"
#include "util/constants.h"
#include "util/data_paths.h"
#include "util/pitch_util.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/midi/midi_import.h"
#include "view/midi/simple_midi_track.h"
#include "view/track/track_import.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/track/track_batch_cmd.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/curve_container.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

// The voice-to-MIDI pitch list holds one frequency per 10 ms.
constexpr double kPitchSamplesPerSecond = 100.0;
// The kinds the MIDI track choice offers.
constexpr int kOfferSinging = 0;
constexpr int kOfferRap = 1;
// Used when no target track is given and a rap singer exists; a target's own kind settles the
// matter otherwise.
constexpr int kOfferChoice = 2;

// Asks for one file, starting in the folder last used for this kind of import.
QString ChooseImportFile(QWidget* parent, const QByteArray& key, const QString& caption, const QString& filter) {
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    QString folder = settings->GetStringSetting("preferences", key, DataPaths::DesktopDir());
    // The remembered folder may have been moved or deleted since the last import, so it is tested
    // before the chooser gets it.
    if (!QFileInfo(folder).isDir()) {
        folder = DataPaths::DesktopDir();
    }
    // A desktop without its folder (a bare session) starts at home instead.
    if (!QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    // Over the view's window: the view's own sheet would style the chooser too.
    QWidget* over = parent != nullptr ? parent->window() : nullptr;
    const QString path = PlatformIntegration::Instance().GetOpenFileName(over, caption, folder, filter);
    // A cancelled chooser returns an empty path; the remembered folder is then left as it was.
    if (!path.isEmpty()) {
        settings->SetSetting("preferences", key, QFileInfo(path).absolutePath());
    }
    return path;
}

// The work's tempo list becomes `build`'s under one undoable tempo step.
template <typename Build>
void ReplaceTempos(QUndoCommand* parent, Build build) {
    auto* command = new SongTempoEditCommand(parent);
    // `build` edits the work directly, so the first capture must come before it and the second
    // after it. A tempo change made outside `build` would be missing from the step.
    SongTempoEditCommand::CaptureTempos(command, true);
    build();
    SongTempoEditCommand::CaptureTempos(command, false);
}

// Puts the syllable 啦 (la) on every note, or with only_dashes just on notes whose lyric or
// pronunciation is "-". The import uses the first form when the user declines the file's lyrics
// and the second for rap patterns.
void SingLa(SingPattern& pattern, bool only_dashes) {
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        if (!only_dashes || note->GetLyric() == QStringLiteral("-") || note->pronouncing() == QStringLiteral("-")) {
            note->set_lyric(QStringLiteral("啦"));
            note->set_pronouncing(QStringLiteral("la"));
        }
    }
}

}  // namespace

// --- File choosers ---

void TrackState::ImportMidiForFileSelectDialog(std::shared_ptr<SingTrack> track, int tick) {
    // Checked before the chooser opens, whether or not a target track was given, so the user does
    // not pick a file in vain.
    if (TrackState::CurrentTrackCount() >= kMaxTrackCount) {
        ShowToast(kToastError, tr("超出最大轨道限制"));
        return;
    }
    const QString path = ChooseImportFile(view_, "preferences_import_midi_path", tr("导入 MIDI"),
                                          tr("MIDI 文件 (*.mid *.midi);;所有文件 (*.*)"));
    if (!path.isEmpty()) {
        HandleMidiImport(path, std::move(track), tick, false, QString());
    }
}

void TrackState::ImportAudioForFileSelectDialog(std::shared_ptr<AudioTrack> track, int tick) {
    const QString path = ChooseImportFile(view_, "preferences_import_audio_path", tr("导入音频"),
                                          tr("音频文件 (%1);;所有文件 (*.*)").arg(audio_file_filter));
    if (!path.isEmpty()) {
        // The 120 is only a filler: the tempo is read when a material's tempo is adopted, and this
        // call passes false for is_material.
        HandleAudioImport(path, std::move(track), tick, false, 120.0f);
    }
}

// --- MIDI ---

void TrackState::HandleMidiImport(QString path, std::shared_ptr<SingTrack> track, int tick, bool is_material,
                                  QString title) {
    MidiImportState import;
    import.project = ParseMidiFile(path, tick, 0, 0, false);
    if (import.project == nullptr) {
        ShowToast(kToastError, tr("解析midi文件失败"));
        return;
    }
    if (import.project->patterns.isEmpty()) {
        ShowToast(kToastError, tr("未找到有效内容"));
        return;
    }
    const QStringList& names = import.project->pattern_names;
    // One row per parsed pattern, in the same order. The import later pairs row i with pattern i,
    // so nothing may be skipped or sorted here.
    for (int i = 0; i < import.project->patterns.size(); ++i) {
        auto row = std::make_shared<SimpleMidiTrack>();
        row->name = i < names.size() && !names.at(i).isEmpty() ? names.at(i) : QStringLiteral("未命名");
        row->note_count = QString::number(import.project->patterns.at(i)->notes().size());
        import.rows.append(row);
    }
    import.target = std::move(track);
    import.is_material = is_material;
    import.title = std::move(title);
    // Materials skip the dialog: the work's tempos stay, the file's lyrics are kept and the
    // patterns become rap.
    if (is_material) {
        // MIDI materials are rhythm flows.
        ImportSelectedMidiTracks(import, false, true, false, SingPattern::kRapRhythm);
        return;
    }
    // Without a rap singer only singing is offered, whatever the target. With one, a target track
    // fixes the kind and a missing target leaves the choice to the user.
    int kind = kOfferSinging;
    if (Singleton<SingerRegistry>::Instance()->HasRapSinger()) {
        kind = import.target == nullptr ? kOfferChoice : (import.target->is_rap_track() ? kOfferRap : kOfferSinging);
    }
    const auto& open = DialogSeams::Get().open_import_midi;
    if (!open) {
        return;
    }
    // The dialog may answer after this controller is gone, so the callback checks a guarded
    // pointer. It holds its own copy of the import state, but the rows in it are shared with the
    // dialog, so the selection made there is what the import reads.
    QPointer<TrackState> self(this);
    open(view_, kind, import.rows, [self, import](bool is_add_bpm, bool is_add_lyric, bool is_sing, int rap_type) {
        if (self != nullptr) {
            self->ImportSelectedMidiTracks(import, is_add_bpm, is_add_lyric, is_sing, rap_type);
        }
    });
}

// Collects an optional tempo step, then for each selected row a pattern step, preceded by a track
// step where no existing track fits. All of it hangs under one parent, so a single undo takes the
// whole import back.
void TrackState::ImportSelectedMidiTracks(const MidiImportState& import, bool isAddBpm, bool isAddLyric,
                                          bool is_sing, int rap_type) {
    const std::shared_ptr<Work> work = CurrentWork();
    const bool any = std::any_of(import.rows.begin(), import.rows.end(),
                                 [](const std::shared_ptr<SimpleMidiTrack>& row) { return row->selected; });
    if (!any) {
        ShowToast(kToastError, tr("未选择有效midi"));
        return;
    }
    if (work == nullptr) {
        return;
    }
    // Allocated only after the checks above, so their early returns have nothing to free.
    auto* parent = new TrackBatchCmd;
    const QList<std::shared_ptr<Tempo>>& tempos = import.project->tempos;
    if (isAddBpm && !tempos.isEmpty()) {
        ReplaceTempos(parent, [&] {
            // Read before the list is cleared, since it may be needed as the start tempo; an empty
            // list counts as 120.
            const float first_bpm = work->tempo_count() > 0 ? work->GetTempo(0)->bpm() : 120.0f;
            work->ClearTempos();
            // The file lists its tempos track after track, so its start tempo need
            // not come first; the work's own stands in only when the file has none.
            const bool starts_at_zero = std::any_of(tempos.begin(), tempos.end(),
                                                    [](const std::shared_ptr<Tempo>& tempo) { return tempo->pos() == 0; });
            if (!starts_at_zero) {
                // For a file whose first tempo sits at tick 480, the work's former first tempo
                // covers ticks 0 to 480.
                work->AddTempo(0, first_bpm);
            }
            for (const std::shared_ptr<Tempo>& tempo : tempos) {
                // A file may carry extreme tempos, so each is brought into the range the loader
                // allows.
                work->AddTempo(tempo->pos(), std::clamp(tempo->bpm(), LoadLimits::kMinBpm, LoadLimits::kMaxBpm));
            }
        });
    }
    ClearPatternSelection();
    // A target outside the work is no target: the rows then go to new tracks.
    int k = TrackIndexOf(import.target);
    const bool has_target = import.target != nullptr && k >= 0;
    const bool is_rap = !is_sing;
    // The commands run only once all are built: each new track names its own row
    // below the last, so the tracks come in the file's order.
    QList<std::shared_ptr<Track>> new_tracks;
    // Bounded by both lists, because each row is used with the pattern of the same index.
    for (int i = 0; i < import.rows.size() && i < import.project->patterns.size(); ++i) {
        const std::shared_ptr<SimpleMidiTrack>& row = import.rows.at(i);
        if (!row->selected) {
            continue;
        }
        const std::shared_ptr<SingPattern>& pattern = import.project->patterns.at(i);
        pattern->set_name(import.is_material ? import.title : row->name);
        if (is_rap) {
            pattern->set_rap_type(rap_type);
        }
        if (!isAddLyric) {
            SingLa(*pattern, false);
        }
        // With the file's lyrics kept, a rap pattern can still hold "-" notes; these get a
        // syllable of their own.
        if (is_rap) {
            SingLa(*pattern, true);
        }
        std::shared_ptr<SingTrack> track;
        if (has_target) {
            // Selected rows go to successive tracks from the target down: with the target at row
            // 2, three rows try tracks 2, 3 and 4. A row past the end, an audio track or a track
            // of the other kind is not used, and a new track is made instead.
            const auto at_k = std::dynamic_pointer_cast<SingTrack>(k < work->track_count() ? work->GetTrack(k) : nullptr);
            if (at_k != nullptr && at_k->is_rap_track() == is_rap) {
                track = at_k;
            }
            // Advances even when the track did not fit, so a mismatch does not shift the rows
            // after it; unselected rows do not advance it.
            ++k;
        }
        if (track == nullptr) {
            // The work's count does not move until the push, so tracks already built are added by
            // hand: with 4 tracks in the work and 2 built, the next gets row 6.
            const int below_last = work->track_count() + static_cast<int>(new_tracks.size());
            track = std::static_pointer_cast<SingTrack>(CreateNewSingTrack(is_rap, QString(), parent, below_last));
            new_tracks.append(track);
            track->set_name(row->name);
            // Creation may have switched the kind to suit the default singer; this restores the
            // kind chosen for the import, which the pattern was prepared for.
            track->set_is_rap_track(is_rap);
            // A new track for a material is named after its singer, or after the material when the
            // registry does not know the singer.
            if (!has_target && import.is_material) {
                const std::shared_ptr<AISinger> singer =
                    Singleton<SingerRegistry>::Instance()->FindSinger(track->ai_singer_id());
                track->set_name(singer != nullptr ? singer->name() : import.title);
            }
        }
        // Not leaked: a QUndoCommand built with a parent is owned by it. It must follow the track
        // step, as children run in order and the track has to be in the work first.
        new PatternChangedCmd(this, track, pattern, parent);
        work->UpdateRapPitches(pattern, true);
        ExpandWorksDurationWhenNeed(pattern->real_pos() + pattern->real_dur());
    }
    if (parent->childCount() == 0) {
        delete parent;
        return;
    }
    parent->setText(tr("导入midi"));
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    // Must follow the push, since the new tracks have no rows in the work before the commands run.
    ScrollTracksIntoView(new_tracks);
}

// --- Audio ---

void TrackState::HandleAudioImport(QString path, std::shared_ptr<AudioTrack> track, int tick, bool is_material,
                                   float material_bpm) {
    AudioImportState import;
    import.length = Singleton<AudioBridge>::Instance()->GetAudioFileDuration(path);
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones.
    if (!(import.length > 0.0)) {
        ShowToast(kToastError, tr("音频加载错误: %1").arg(path));
        return;
    }
    import.path = std::move(path);
    import.material_bpm = material_bpm;
    import.target = std::move(track);
    import.tick = std::max(tick, 0);
    const bool ask = Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences",
                                                                          "preferences_material_set_bpm_1", true);
    // With the question switched off, a material goes straight to the import below and its tempo
    // is adopted without asking.
    if (is_material && ask) {
        const auto& open = DialogSeams::Get().open_import_bgm;
        if (!open) {
            return;
        }
        QPointer<TrackState> self(this);
        open(view_, [self, import](int result) {
            // A result of 0 imports nothing at all; any other result imports the audio and adopts
            // its tempo.
            if (self != nullptr && result != 0) {
                self->AddAudioPattern(import, true);
            }
        });
        return;
    }
    AddAudioPattern(import, is_material);
}

// Copies the file, then builds one undoable step from an optional tempo change, an optional new
// track and the audio pattern. A null target means a new track named after the file.
void TrackState::AddAudioPattern(const AudioImportState& import, bool adopt_bpm) {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr) {
        return;
    }
    // The work keeps its own copy; without one nothing is imported, so a work
    // never points at a file that may go away.
    const QString copy = DataPaths::CopyToWorkAudio(import.path);
    if (copy.isEmpty()) {
        ShowToast(kToastError, tr("音频加载错误: %1").arg(import.path));
        return;
    }
    const QString name = QFileInfo(import.path).baseName();
    auto* parent = new QUndoCommand;
    if (adopt_bpm) {
        // A material's tempo is taken within the allowed range, as a typed one would be.
        const float bpm = std::clamp(import.material_bpm, LoadLimits::kMinBpm, LoadLimits::kMaxBpm);
        // Changes the work's tempos at once, not at the push, so the tick length worked out below
        // already follows the adopted tempo.
        ReplaceTempos(parent, [&] {
            work->ClearTempos();
            work->AddTempo(0, bpm);
        });
    }
    std::shared_ptr<Track> track = import.target;
    const bool is_new_track = track == nullptr;
    if (is_new_track) {
        // Built before the pattern step, because the children run in order and the pattern needs
        // its track in place.
        track = CreateNewAudioTrack(parent, -1);
        track->set_name(name);
    }
    // The length in seconds goes through the time line because ticks per second depend on the
    // tempo. At a steady 120 BPM and 480 ticks a beat, tick 960 is 1 s; 10 s of audio then end at
    // 11 s, tick 10560, a length of 9600.
    const int end = work->TimeToTick(work->TickToTime(import.tick) + import.length);
    const int length = end - import.tick;
    auto pattern = std::make_shared<AudioPattern>(import.path, name, import.tick, length, 0, length);
    // The pattern is built with the chosen path and then pointed at the work's copy, which is the
    // one it must use from here on.
    pattern->set_audio_file_path(copy);
    new PatternChangedCmd(this, track, pattern, parent);
    parent->setText(tr("导入音频"));
    ClearPatternSelection();
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    ExpandWorksDurationWhenNeed(import.tick + length);
    if (is_new_track) {
        ScrollTracksIntoView({track});
    }
}

// --- Voice to MIDI ---

void TrackState::HandleA2MMid(QString midi_path, const float* pitch_list, int size, const float* consonant_list,
                              int consonant_size, std::shared_ptr<AudioPattern> audio_pattern) {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr) {
        return;
    }
    // The parser gets the content start and the visible window in ticks of the work: position 960,
    // play position 240 and play length 1920 give 960, 1200 and 3120. Without an audio pattern all
    // three are 0.
    const int content_start = audio_pattern != nullptr ? audio_pattern->real_pos() : 0;
    const int play_pos = audio_pattern != nullptr ? audio_pattern->play_pos() : 0;
    const int play_dur = audio_pattern != nullptr ? audio_pattern->play_dur() : 0;
    const std::shared_ptr<MidiProject> project = ParseMidiFile(
        midi_path, content_start, content_start + play_pos, content_start + play_pos + play_dur, true);
    if (project == nullptr) {
        ShowToast(kToastError, tr("解析midi文件失败"));
        return;
    }
    if (project->patterns.isEmpty()) {
        ShowToast(kToastError, tr("未找到有效内容"));
        return;
    }
    const std::shared_ptr<SingPattern> pattern = project->patterns.first();
    auto* parent = new QUndoCommand;
    if (consonant_list != nullptr) {
        // Consonants pair with notes by index; the shorter list sets the bound, and notes beyond
        // it keep their own length.
        const int count = std::min<int>(consonant_size, pattern->notes().size());
        for (int i = 0; i < count; ++i) {
            const double seconds = consonant_list[i];
            // A value of practically zero means no consonant length was given, so the note is left
            // alone.
            if (std::abs(seconds) > 1e-9) {
                const std::shared_ptr<Note>& note = pattern->notes().at(i);
                // Note starts count from the pattern's start, while the tempo conversions need a
                // position in the work.
                const int at = note->start() + pattern->real_pos();
                // Converted at the note's own position, as the tempo may differ elsewhere. At 120
                // BPM and 480 ticks a beat, 0.05 s becomes 48 ticks.
                note->SetUserConsonantLen(work->TimeToTick(work->TickToTime(at) + seconds) - at);
            }
        }
    }
    // Having a parent, the new track comes without a default pattern, so the converted pattern is
    // its only one.
    const auto track = std::static_pointer_cast<SingTrack>(CreateNewSingTrack(false, QString(), parent, -1));
    track->set_is_rap_track(false);
    new PatternChangedCmd(this, track, pattern, parent);
    ExpandWorksDurationWhenNeed(pattern->real_pos() + pattern->real_dur());
    parent->setText(tr("导入midi"));
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    ScrollTracksIntoView({track});
    // Written straight onto the pattern after the push, so the curve is not an undo step of its
    // own.
    if (pitch_list != nullptr && size > 0) {
        WriteA2MPitchCurve(*work, *pattern, content_start, pitch_list, size);
    }
}

// Fills the pitch curve, one value per tick from the pattern's start, by turning each tick into
// seconds since the audio's content start and reading the frequency list there. The list must not
// be empty, which the caller checks: its first and last entries stand in for times outside it.
void TrackState::WriteA2MPitchCurve(const Work& work, SingPattern& pattern, int content_start,
                                    const float* pitch_list, int size) {
    QList<float>* curve = pattern.GetCurve(CurveContainer::kPitchCurve);
    if (curve == nullptr) {
        return;
    }
    const double origin = work.TickToTime(content_start);
    for (int u = 0; u < curve->size(); ++u) {
        const double t = work.TickToTime(pattern.real_pos() + u) - origin;
        // Holds for ticks that lie before the audio's content start, where t is negative.
        float freq = pitch_list[0];
        if (t >= 0) {
            const double k = kPitchSamplesPerSecond * t;
            const int f = static_cast<int>(std::floor(k));
            const int c = static_cast<int>(std::ceil(k));
            // Testing the upper index is enough, as the lower one never exceeds it.
            if (c < size) {
                // Linear between neighbouring samples: t = 0.234 s gives k = 23.4, so samples 23
                // and 24 are mixed with weight 0.4, and 200 and 210 Hz give 204. On a whole k both
                // indexes are equal and the sample is taken as it is.
                freq = static_cast<float>(pitch_list[f] +
                                          (t - f / kPitchSamplesPerSecond) * kPitchSamplesPerSecond *
                                              (pitch_list[c] - pitch_list[f]));
            } else {
                freq = pitch_list[size - 1];
            }
        }
        (*curve)[u] = static_cast<float>(FreqToPitch(freq));
    }
    pattern.is_dirty = true;
}

}  // namespace quorvel
