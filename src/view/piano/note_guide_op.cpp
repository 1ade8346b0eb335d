/*
 * Puts a demo melody with a gap into the open work, announces the view rectangle of that gap, and
 * inserts the missing note on request. StartGuide reuses the work's lone untouched track when it
 * can and otherwise asks for a new one. Either path, when it succeeds, switches the piano state to
 * the filled pattern, and ShowGuideRect then reads the current pattern to place the rectangle. The
 * notes built in the constructor serve as templates: patterns receive clones of them.
 */
#include "view/piano/note_guide_op.h"

#include <QRectF>

#include "models/service/create_module_service.h"
#include "models/service/track_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/track/track_state.h"
#include "models/works/current_work.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

struct DemoNote {
    int start;
    int length;
    int key;
    const char* lyric;
    const char* pinyin;
};

constexpr DemoNote kDemoMelody[] = {
    {1920, 240, 61, "一", "yi"},    {2160, 240, 61, "闪", "shan"},  {2400, 240, 68, "一", "yi"},
    {2640, 240, 68, "闪", "shan"},  {2880, 240, 70, "亮", "liang"}, {3120, 240, 70, "晶", "jing"},
    {3360, 377, 68, "晶", "jing"},  {4080, 240, 66, "天", "tian"},  {4320, 240, 65, "都", "dou"},
    {4560, 240, 65, "是", "shi"},   {4800, 240, 63, "小", "xiao"},  {5040, 240, 63, "星", "xing"},
    {5280, 480, 61, "星", "xing"},
};
// Fits the gap in the melody exactly: the note before ends at 3360 + 377 = 3737, and 3840 + 240 =
// 4080 is where the next one starts.
constexpr DemoNote kMissingNote = {3840, 240, 66, "满", "man"};
constexpr double kGuideScale = 2.0;

std::shared_ptr<Note> MakeNote(const DemoNote& demo) {
    auto note = std::make_shared<Note>(demo.start, demo.length, demo.key);
    note->set_lyric(QString::fromUtf8(demo.lyric));
    note->set_pronouncing(QString::fromUtf8(demo.pinyin));
    return note;
}

// The tutorial's own voice when the catalogue has it. Otherwise a voice the
// catalogue does have (the track's own, or the first singing one), so playing
// the tutorial does not end in "歌手不存在".
QString GuideSingerId(const QString& current) {
    const QString guide = QString::fromLatin1(TrackState::kGuideSingerId);
    SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
    if (registry->Contains(guide)) {
        return guide;
    }
    if (!current.isEmpty() && registry->Contains(current)) {
        return current;
    }
    for (const std::shared_ptr<AISinger>& singer : registry->Singers()) {
        if (!singer->is_rap()) {
            return singer->id();
        }
    }
    // Reached when the registry has no singing voice at all. The id returned is then one the
    // registry lacks, so a result from here does not prove that the voice exists.
    return guide;
}

// Fresh copies, so two runs never share notes.
void AppendDemo(const QList<std::shared_ptr<Note>>& demo, const std::shared_ptr<SingPattern>& pattern) {
    for (const std::shared_ptr<Note>& note : demo) {
        pattern->AddNote(note->Clone());
    }
    // Runs once, after the last note is in. It needs an open work, which StartGuide has checked
    // before either fill method gets here.
    CurrentEditedWork()->ValidateNotes(pattern);
}

// The singing track with exactly one pattern, or null.
std::shared_ptr<SingTrack> SingleSingingTrack(const std::shared_ptr<Track>& track) {
    auto sing = std::dynamic_pointer_cast<SingTrack>(track);
    // The order matters: GetPattern(0) is reached only once the track is known to be a singing
    // track with one pattern. The kSing test is what the callers rely on when they cast that
    // pattern statically to SingPattern.
    return sing != nullptr && sing->pattern_count() == 1 && sing->GetPattern(0)->type() == Pattern::kSing ? sing
                                                                                                             : nullptr;
}

}  // namespace

NoteGuideOp::NoteGuideOp(PianoState* state) : QObject(state), state_(state), guide_note_(MakeNote(kMissingNote)) {
    for (const DemoNote& demo : kDemoMelody) {
        demo_notes_.append(MakeNote(demo));
    }
}

void NoteGuideOp::StartGuide() {
    if (CurrentEditedWork() == nullptr) {
        return;
    }
    // A false result comes before anything was written, so the fallback starts from an unchanged
    // work.
    if (!FillUntouchedWork()) {
        FillNewTrack();
    }
    ShowGuideRect();
}

bool NoteGuideOp::FillUntouchedWork() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    const auto track = work->track_count() == 1 ? SingleSingingTrack(work->GetTrack(0)) : nullptr;
    const auto pattern = track == nullptr ? nullptr : std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    // A null pattern stands for a failed track test. An empty pattern that was moved, say to
    // play_pos 480, also counts as touched and leaves the work alone. Past this check the name,
    // tempo and notes are written directly, with no undo command built here.
    if (pattern == nullptr || !pattern->notes().isEmpty() || pattern->play_pos() != 0) {
        return false;
    }
    track->set_name(QString::fromUtf8(kGuideTrackName));
    track->set_ai_singer_id(GuideSingerId(track->ai_singer_id()));
    emit Singleton<TrackModuleService>::Instance()->SnTrackSwitchSinger(track);
    // Leaves a single tempo that holds from tick 0. The audio side is synced only afterwards, so
    // it reads the new tempo and not the cleared list.
    work->ClearTempos();
    work->AddTempo(0, kGuideBpm);
    Singleton<AudioControl>::Instance()->SyncSongTemposAndNotify();
    pattern->SetVisibleArea(-1, -1, -1, -1.0);
    AppendDemo(demo_notes_, pattern);
    // Through no pattern, so every note item is made again.
    state_->SwitchPattern(nullptr, nullptr);
    emit Singleton<TrackModuleService>::Instance()->SnSwitchPatternSelectedByPianoUndoCmd(pattern);
    state_->SwitchPattern(track, pattern);
    return true;
}

// Sets no tempo, unlike FillUntouchedWork: tempos belong to the whole work, and other tracks may
// be in it.
void NoteGuideOp::FillNewTrack() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    const int count_before = work->track_count();
    // The count is compared right after this emit, so the slot has to add the track before the
    // emit returns; a queued connection would look like the track limit.
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(
        false, GuideSingerId(QString()));
    // At the track limit nothing was added: no track of the user's gets the demo.
    if (work->track_count() <= count_before) {
        return;
    }
    // Takes the last track as the one just added. If it is not a singing track with a single
    // singing pattern, nothing is filled.
    const auto track = SingleSingingTrack(work->GetTrack(work->track_count() - 1));
    if (track == nullptr) {
        return;
    }
    const auto pattern = std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    AppendDemo(demo_notes_, pattern);
    emit Singleton<TrackModuleService>::Instance()->SnSwitchPatternSelectedByPianoUndoCmd(pattern);
    state_->SwitchPattern(track, pattern);
}

void NoteGuideOp::ShowGuideRect() {
    PianoWidget* view = state_->view();
    ScaledXAxis* x_axis = state_->x_axis();
    PianoScaleYAxis* y_axis = state_->y_axis();
    if (view == nullptr || x_axis == nullptr || y_axis == nullptr) {
        return;
    }
    // The zoom comes first because both the scroll and the pixel sizes read below depend on it.
    x_axis->set_scale_factor(kGuideScale);
    const std::shared_ptr<SingPattern> pattern = state_->CurrentPattern();
    const int origin = pattern == nullptr ? 0 : pattern->real_pos();
    // Note starts count from the pattern, the view from the song, hence the added origin.
    // Scrolling must precede the mapping below, since view coordinates change with the scroll
    // position.
    view->ScrollTickToViewX(origin + demo_notes_.first()->start(), 0);
    const double p = x_axis->UnitPixels();
    const double h = y_axis->UnitPixels();
    // For key 66 this is scene y 128 - 65 = 63 rows down, mapped to viewport pixels.
    const QPointF row = view->viewportTransform().map(QPointF(0, (128 - (guide_note_->key_index() - 1)) * h));
    const QRectF rect(MapSceneXToView(view, (origin + guide_note_->start()) * p) + kRectOffsetX,
                      row.y() + kRectOffsetY, guide_note_->width() * p + 5, h + 10);
    emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(rect.toRect());
}

void NoteGuideOp::InsertGuideNote() {
    if (state_->CurrentPattern() == nullptr) {
        return;
    }
    // A new clone per insertion keeps the template out of the work. It is stored before the push,
    // so code that runs during the push already gets it from GuideNote().
    inserted_guide_note_ = guide_note_->Clone();
    emit Singleton<UndoModuleService>::Instance()->PushCommand(new NoteChangedCmd(state_, inserted_guide_note_));
}

}  // namespace quorvel
