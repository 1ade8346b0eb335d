// Track and pattern creation of the track view's controller.
#include <QUndoCommand>

#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/color_palette.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/track/track_state.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/pattern/pattern_geometry_cmd.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_metadata.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

// Creates singing tracks, audio tracks and sung patterns as undo commands, and widens a pattern to
// hold notes recorded from MIDI. The add-menu entry points check the track limit, build a track
// and scroll it into view; the creation methods behind them do not check the limit. A track
// creation method given a parent command only hangs its step under that parent, and the caller
// must push it. Without a parent it pushes its own command at once.
constexpr int kRapType = 1;
// The palette cycle new singing tracks take their colour from.
constexpr int kTrackColorKey = -1;

QString DefaultSinger(bool is_rap) {
    return is_rap ? QString::fromLatin1(TrackState::kDefaultRapSingerId)
                  : QString::fromLatin1(UserWorkCenter::kDefaultSingerId);
}

// The add menus' check; the user hears why nothing was added.
bool HasRoomForTrack() {
    // Strictly below the limit, so the check still passes for the last free row and fails once
    // that row is filled.
    if (TrackState::CurrentTrackCount() < TrackState::kMaxTrackCount) {
        return true;
    }
    Singleton<QvToast>::Instance()->Show(kToastError, QStringLiteral("达到轨道上限，无法继续添加"));
    return false;
}

}  // namespace

bool TrackState::AddNewSingTrack(bool is_rap, QString singer) {
    if (!HasRoomForTrack()) {
        return false;
    }
    // The null parent makes the creation push its own command, and -1 asks for the row below the
    // last track.
    ScrollTracksIntoView({CreateNewSingTrack(is_rap, singer, nullptr, -1)});
    return true;
}

bool TrackState::AddNewAudioTrack() {
    if (!HasRoomForTrack()) {
        return false;
    }
    ScrollTracksIntoView({CreateNewAudioTrack(nullptr, -1)});
    return true;
}

std::shared_ptr<Track> TrackState::CreateNewSingTrack(bool is_rap, QString singer, QUndoCommand* cmd, int index) {
    // An empty id means the default singer of the requested kind; the registry may still not know
    // the id, which the else branch below handles.
    const QString wanted = singer.isEmpty() ? DefaultSinger(is_rap) : singer;
    const std::shared_ptr<AISinger> found = Singleton<SingerRegistry>::Instance()->FindSinger(wanted);
    // A fallback: a found singer whose metadata carries a non-empty code replaces this colour.
    QString colour = Singleton<ColorPalette>::Instance()->NextColor(kTrackColorKey);
    QString singer_id;
    // A singer that can both rap and sing changes nothing here, so the kind the caller asked for
    // stands.
    if (found != nullptr) {
        // A singer that only raps, or only sings, decides the kind.
        if (found->is_rap() && !found->is_singing()) {
            is_rap = true;
        } else if (found->is_singing() && !found->is_rap()) {
            is_rap = false;
        }
        if (found->metadata() != nullptr && !found->metadata()->code().isEmpty()) {
            colour = found->metadata()->code();
        }
        singer_id = found->id();
    } else {
        // The unknown id is not kept: the track gets the default singer for the requested kind,
        // and the placeholder name below.
        singer_id = DefaultSinger(is_rap);
    }
    auto track = std::make_shared<SingTrack>(colour, singer_id);
    track->set_is_rap_track(is_rap);
    track->set_name(found != nullptr ? found->name() : QStringLiteral("未命名"));
    // Only a standalone track starts with a pattern, at tick 0. Callers with a parent, such as the
    // MIDI import, add their own pattern step after the track step.
    if (cmd == nullptr) {
        // The default pattern comes and goes with the track.
        auto pattern = std::make_shared<SingPattern>(0, UserWorkCenter::kNewPatternLength);
        if (is_rap) {
            pattern->set_rap_type(kRapType);
        }
        track->AddPattern(pattern);
    }
    auto* command = new TrackChangedCmd(this, track, cmd);
    // The false marks an addition; track deletion passes true. An index of -1 is resolved now, not
    // when the command runs: with 3 tracks the new one gets row 3. Several tracks built under one
    // parent therefore need explicit rows, or they would all name the same one.
    command->SetValues(false, index == -1 ? TrackState::CurrentTrackCount() : index);
    if (cmd == nullptr) {
        PushUndoCommand(command);
    }
    return track;
}

std::shared_ptr<Track> TrackState::CreateNewAudioTrack(QUndoCommand* cmd, int index) {
    auto track = std::make_shared<AudioTrack>();
    track->set_name(QStringLiteral("音频轨"));
    auto* command = new TrackChangedCmd(this, track, cmd);
    command->SetValues(false, index == -1 ? TrackState::CurrentTrackCount() : index);
    if (cmd == nullptr) {
        PushUndoCommand(command);
    }
    return track;
}

void TrackState::CreateNewSingPattern(std::shared_ptr<SingTrack> track, int tick) {
    if (track == nullptr) {
        return;
    }
    auto pattern = std::make_shared<SingPattern>(tick, UserWorkCenter::kNewPatternLength);
    if (track->is_rap_track()) {
        pattern->set_rap_type(kRapType);
    }
    auto* command = new PatternChangedCmd(this, track, pattern);
    command->setText(QStringLiteral("添加分片"));
    ExpandWorksDurationWhenNeed(pattern->real_pos() + pattern->real_dur());
    PushUndoCommand(command);
}

void TrackState::CreatePatternByMidiRecord(std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern) {
    if (track == nullptr || pattern == nullptr) {
        return;
    }
    PushUndoCommand(new PatternChangedCmd(this, track, pattern));
    ExpandWorksDurationWhenNeed(pattern->real_pos() + pattern->real_dur());
}

// Takes the recorded note's start and end in ticks of the work, and adds a geometry step under the
// parent only if the visible window has to change. It never pushes; the caller owns the parent.
void TrackState::ChangePatternGeometryByMidiRecord(QUndoCommand* parent_cmd, std::shared_ptr<SingPattern> pattern,
                                                   int start, int end) {
    if (pattern == nullptr) {
        return;
    }
    const int real_pos = pattern->real_pos();
    const int real_dur = pattern->real_dur();
    const int play_pos = pattern->play_pos();
    const int play_dur = pattern->play_dur();
    // The play window is stored relative to the content start: position 1000, play position 200
    // and play length 800 show ticks 1200 to 2000.
    const int play_start = real_pos + play_pos;
    const int play_end = play_start + play_dur;
    int new_real_dur = real_dur;
    int new_play_pos = play_pos;
    int new_play_dur = play_dur;
    // The visible start follows a recording that began before it; the end stays.
    if (real_pos < start && start < play_start) {
        // With those numbers a start of 1100 gives play position 100 and length 900, so the end
        // stays at 2000. A start at or before the content start is not followed, as the play
        // position would drop to zero or below.
        new_play_pos = start - real_pos;
        new_play_dur = play_end - start;
    }
    // A recording past the visible end widens content and window by a new pattern's
    // length, as many times as the note needs: a take begun far right of the
    // pattern would otherwise leave its note outside, unseen and unsung.
    if (play_end < end) {
        new_real_dur = real_dur + UserWorkCenter::kNewPatternLength;
        new_play_dur = play_dur + UserWorkCenter::kNewPatternLength;
        // Measured from the window start chosen above, so the loop stops only once the note's end
        // is covered. If a new pattern were 1000 long, a visible end of 2000 and a note end of
        // 4500 would give 3000, 4000, then 5000.
        while (real_pos + new_play_pos + new_play_dur < end) {
            new_real_dur += UserWorkCenter::kNewPatternLength;
            new_play_dur += UserWorkCenter::kNewPatternLength;
        }
    }
    if (new_real_dur == real_dur && new_play_pos == play_pos && new_play_dur == play_dur) {
        return;
    }
    auto* command = new PatternGeometryCmd(this, pattern, parent_cmd);
    command->SetOldValues(real_pos, real_dur, play_pos, play_dur);
    // The content start is the same in old and new values; only the length and the window move, so
    // existing notes keep their place.
    command->SetNewValues(real_pos, new_real_dur, new_play_pos, new_play_dur);
    ExpandWorksDurationWhenNeed(real_pos + new_real_dur);
}

}  // namespace quorvel
