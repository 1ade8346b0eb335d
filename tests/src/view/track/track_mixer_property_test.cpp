// Random sequences of presses, drags and double clicks on the mixer controls of
// the track heads of a six-track work, with undo and redo between them: after
// every step only the track the hand touched has other values, every change is
// one step of the history, undo and redo give back the values of their place in
// the history, and the saved file says what the heads say.
#include <QCheckBox>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "../common/mixer/mixer_test_support.h"
#include "track_area_fixture.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/pan_set_widget.h"
#include "view/common/volume_set_widget.h"
#include "view/undo/command/track/track_pan_cmd.h"
#include "view/undo/command/track/track_solo_mute_cmd.h"
#include "view/undo/command/track/track_volume_command.h"
#include "works/bean/audio_pattern.h"
#include "works/project/project_file_manager.h"

namespace quorvel::test {
namespace {

// One track's mixer values at a moment. The comparisons are exact, with no tolerance, so a pan
// that comes back from undo or from the file a single bit off counts as another value.
struct Mix {
    float volume;
    float pan;
    bool mute;
    bool solo;
    bool operator==(const Mix& other) const {
        return volume == other.volume && pan == other.pan && mute == other.mute && solo == other.solo;
    }
    bool operator!=(const Mix& other) const { return !(*this == other); }
};
using Mixes = std::vector<Mix>;

// Copies the values out, so a snapshot stays as it was while the work goes on changing. Rows stand
// in the order of the work's tracks, and snapshots are compared place by place; a loaded work with
// a track too few or too many is therefore unequal as well.
Mixes MixesOf(const Work& work) {
    Mixes mixes;
    for (const std::shared_ptr<Track>& track : work.tracks()) {
        mixes.push_back({track->volume(), track->pan(), track->mute(), track->solo()});
    }
    return mixes;
}

QString Describe(const Mixes& mixes) {
    QStringList rows;
    for (const Mix& mix : mixes) {
        rows << QStringLiteral("(%1 dB, pan %2%3%4)")
                    .arg(mix.volume)
                    .arg(mix.pan)
                    .arg(mix.mute ? QStringLiteral(", muted") : QString())
                    .arg(mix.solo ? QStringLiteral(", solo") : QString());
    }
    return rows.join(QLatin1Char(' '));
}

// What the hand does; a step acts on one track's head.
enum class Kind { kFaderClick, kFaderDrag, kFaderField, kPanDrag, kPanField, kMute, kSolo, kUndo, kRedo };
// How a typed field ends.
enum class Ending { kReturn, kEscape, kPressElsewhere, kLeftOpen };

// The fields are filled by position in the fixed sequences below, so their order matters:
// {kPanDrag, 3, 11, 0, -13} is track 3, x 11, travel 0, rise -13, with no typed text and kReturn.
// A new field belongs at the end, with a default.
struct Action {
    Kind kind;
    int track = 0;
    int x = 0;       // where on the fader it is pressed
    int travel = 0;  // how far a drag goes sideways
    int rise = 0;    // and up or down
    QString typed;
    Ending ending = Ending::kReturn;
};

QString Describe(const Action& action) {
    // Indexed by the number of the Kind, so the names must stand in the order of the enum; a new
    // kind needs its name at the same place.
    static const char* const kKinds[] = {"fader click", "fader drag", "fader field", "pan drag", "pan field",
                                         "mute",        "solo",       "undo",        "redo"};
    // Indexed by the number of the Ending, under the same rule.
    static const char* const kEndings[] = {"Return", "Escape", "a press elsewhere", "left open"};
    QString text = QStringLiteral("%1 on track %2").arg(QLatin1String(kKinds[static_cast<int>(action.kind)])).arg(action.track);
    switch (action.kind) {
    case Kind::kFaderClick:
        return text + QStringLiteral(" at x %1").arg(action.x);
    case Kind::kFaderDrag:
    case Kind::kPanDrag:
        return text + QStringLiteral(" from x %1 by %2, %3").arg(action.x).arg(action.travel).arg(action.rise);
    case Kind::kFaderField:
    case Kind::kPanField:
        return text + QStringLiteral(" at x %1, \"%2\", %3")
                          .arg(action.x)
                          .arg(action.typed)
                          .arg(QLatin1String(kEndings[static_cast<int>(action.ending)]));
    // Undo and redo act on the history and not on a head, so the track number drawn for them is
    // left out of the text.
    case Kind::kUndo:
    case Kind::kRedo:
        return QLatin1String(kKinds[static_cast<int>(action.kind)]);
    default:
        return text;
    }
}

// Finds whose values a command changes by trying the three mixer commands in turn. The result
// points into the command itself, so it has to be used before a later step can delete that
// command. Another kind of command, or a null one, gives nullptr; Run then lets no track change in
// that step.
const std::shared_ptr<Track>* TrackOfCommand(const QUndoCommand* command) {
    if (const auto* volume = dynamic_cast<const TrackVolumeCommand*>(command)) {
        return &volume->track();
    }
    if (const auto* pan = dynamic_cast<const TrackPanCmd*>(command)) {
        return &pan->track();
    }
    if (const auto* solo_mute = dynamic_cast<const TrackSoloMuteCmd*>(command)) {
        return &solo_mute->track();
    }
    return nullptr;
}

// Run drives a sequence: Reset puts the tracks at known values, Perform sends the input of one
// action to the widgets, and the rules are checked on the values of the tracks themselves, not on
// what the heads display. Shrink calls Run again and again, so a run must not depend on what the
// one before left behind.
class TrackMixerPropertyTest : public TrackAreaTest {
protected:
    void SetUp() override {
        TrackAreaTest::SetUp();
        // A person's double click is quicker than this; the sequences run faster.
        saved_interval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        // The style hints belong to the whole application, which is why the old interval is kept
        // and put back in TearDown.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(150);
        // A lead, a second singer, a rapper and a backing track open with the
        // work; a new accompaniment comes between them as the track menu adds one.
        const QStringList names = {QStringLiteral("lead"), QStringLiteral("second"), QStringLiteral("rap"),
                                   QStringLiteral("backing"), QStringLiteral("choir")};
        for (const QString& name : names) {
            std::shared_ptr<Track> track;
            if (name == QLatin1String("backing")) {
                track = AddAudioTrack();
            } else {
                auto sing = AddSingTrack();
                sing->set_is_rap_track(name == QLatin1String("rap"));
                track = sing;
            }
            track->set_name(name);
            bridge->AddTrack(track, true);
        }
        OpenWork();
        state()->CreateNewAudioTrack(nullptr, 2);
        // Whatever the setup recorded is dropped, so that no undo in a sequence can reach back and
        // take away a track.
        stack()->clear();
        // A saved audio track keeps its place only with a pattern on it.
        for (const std::shared_ptr<Track>& track : work->tracks()) {
            if (track->type() == Track::kAudio) {
                // static_pointer_cast checks nothing at run time; the type test above is what
                // makes the cast valid.
                std::static_pointer_cast<AudioTrack>(track)->AddPattern(std::make_shared<AudioPattern>(QString(), QStringLiteral("a"), 0, 1920, 0, 1920));
            }
        }
        QCoreApplication::processEvents();
        // Five named tracks and the one created after opening. Reset has start values for exactly
        // six, so another count has to stop here; a fatal failure in SetUp skips the test body,
        // and TearDown still runs.
        ASSERT_EQ(work->track_count(), 6);
        for (int i = 0; i < work->track_count(); ++i) {
            // From here on the place in tracks_ is also the number of the head and the track
            // number of an Action.
            tracks_.push_back(work->GetTrack(i));
            ASSERT_NE(Head(i), nullptr) << i;
        }
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(saved_interval_);
        TrackAreaTest::TearDown();
    }

    // The values each sequence starts from.
    void Reset() {
        // Comes before the values are set: a field still open from the last run could otherwise
        // commit its text over the start values.
        CloseFields();
        // One row for each of the six tracks, in the order volume, pan, mute, solo.
        static const Mix kStart[] = {{-6.0f, 0.0f, false, false}, {0.7f, 2.5f, false, false},
                                     {-12.3f, -4.0f, false, false}, {0.0f, 0.0f, false, false},
                                     {-31.4126f, 10.0f, false, false}, {3.0f, -10.0f, false, false}};
        for (size_t i = 0; i < tracks_.size(); ++i) {
            tracks_[i]->set_volume(kStart[i].volume);
            tracks_[i]->set_pan(kStart[i].pan);
            tracks_[i]->set_mute(kStart[i].mute);
            tracks_[i]->set_solo(kStart[i].solo);
            // Sent once the four values are in, so a listener does not see a track half reset.
            emit state()->SnTrackParamsUpdate(tracks_[i]);
        }
        // Puts the stack's index back to 0, the place under which Run files the start values.
        stack()->clear();
        open_field_track_ = -1;
    }
    // Looks through the heads for a focused field instead of trusting open_field_track_, because
    // Run returns at the first broken rule and may leave a field open at any point.
    void CloseFields() {
        for (size_t i = 0; i < tracks_.size(); ++i) {
            for (FocusClearLineEdit* field : Head(static_cast<int>(i))->findChildren<FocusClearLineEdit*>()) {
                if (field->hasFocus()) {
                    field->Cancel();
                }
            }
        }
    }

    // The actions follow from the order in which numbers are drawn. An added, dropped or moved
    // draw gives an old seed another sequence, and so does another fader width, which bounds x
    // below.
    Action RandomAction(QRandomGenerator& random) const {
        Action action;
        // Nine is the number of kinds; a kind added to the enum is never drawn until this grows
        // with it.
        action.kind = static_cast<Kind>(random.bounded(9));
        action.track = random.bounded(static_cast<int>(tracks_.size()));
        const int fader_width = Head(action.track)->volume_fader()->width();
        action.x = random.bounded(fader_width);
        switch (action.kind) {
        case Kind::kFaderDrag:
            // The upper bound is exclusive, so the travel runs from -40 to 40.
            action.travel = random.bounded(-40, 41);
            break;
        case Kind::kPanDrag:
            action.x = 11;
            // Now and then straight up or down: a drag that turns nothing.
            action.travel = random.bounded(4) == 0 ? 0 : random.bounded(-60, 61);
            action.rise = random.bounded(-15, 16);
            break;
        case Kind::kFaderField:
        case Kind::kPanField: {
            const double limit = action.kind == Kind::kFaderField ? 80.0 : 12.0;
            // generateDouble gives 0 up to but not including 1, which becomes -limit up to but not
            // including limit. For the fader a draw of 0.25 gives (0.5 - 1) * 80 = -40.
            const double value = (random.generateDouble() * 2 - 1) * limit;
            // About one text in six is no number at all; the others have none, one or two
            // decimals, so -40 may be typed as "-40", "-40.0" or "-40.00".
            action.typed = random.bounded(6) == 0 ? QStringLiteral("x") : QString::number(value, 'f', random.bounded(3));
            action.ending = static_cast<Ending>(random.bounded(4));
            if (action.kind == Kind::kPanField) {
                action.x = 11;
            }
            break;
        }
        default:
            break;
        }
        return action;
    }

    // Sends the action as real mouse and key events, so the widgets, their focus handling and the
    // undo stack are exercised together. It judges nothing but a missing field; the rules are
    // checked by Run afterwards.
    void Perform(const Action& action) {
        SingerHeadItem* head = Head(action.track);
        VolumeSetWidget* fader = head->volume_fader();
        PanSetWidget* pan = head->pan_set();
        const QPoint at(action.x, action.kind == Kind::kPanDrag || action.kind == Kind::kPanField ? 11 : 9);
        switch (action.kind) {
        case Kind::kFaderClick:
            QTest::mouseClick(fader, Qt::LeftButton, Qt::NoModifier, at);
            break;
        case Kind::kFaderDrag:
        case Kind::kPanDrag: {
            QWidget* control = action.kind == Kind::kFaderDrag ? static_cast<QWidget*>(fader) : pan;
            QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, at);
            // Two moves, half way and then the whole way, so the control sees a drag under way
            // before it ends. For x 11 on the knob with travel -32 and rise 7 the press is at (11,
            // 11), the moves go to (-5, 14) and (-21, 18), and the release comes at the last
            // point. The halves are cut toward zero.
            QTest::mouseMove(control, at + QPoint(action.travel / 2, action.rise / 2));
            QTest::mouseMove(control, at + QPoint(action.travel, action.rise));
            QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, at + QPoint(action.travel, action.rise));
            break;
        }
        case Kind::kFaderField:
        case Kind::kPanField: {
            QWidget* control = action.kind == Kind::kFaderField ? static_cast<QWidget*>(fader) : pan;
            DoubleClick(control, at);
            FocusClearLineEdit* field = OpenField();
            if (field == nullptr || !field->hasFocus()) {
                // Recorded with the test directly and not handed back, so Run still checks its
                // rules for this step.
                ADD_FAILURE() << "no field after a double click: " << Describe(action).toStdString();
                return;
            }
            // Selects the value the field shows, so that the typed text replaces it and is not
            // added to it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, action.typed);
            switch (action.ending) {
            case Ending::kReturn:
                QTest::keyClick(field, Qt::Key_Return);
                break;
            case Ending::kEscape:
                QTest::keyClick(field, Qt::Key_Escape);
                break;
            case Ending::kPressElsewhere:
                QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 10));
                break;
            // Nothing more is sent: the field keeps its text and focus into the next step, which
            // Run remembers in open_field_track_.
            case Ending::kLeftOpen:
                break;
            }
            break;
        }
        case Kind::kMute:
            QTest::mouseClick(head->mute_btn(), Qt::LeftButton, Qt::NoModifier, head->mute_btn()->rect().center());
            break;
        case Kind::kSolo:
            QTest::mouseClick(head->solo_btn(), Qt::LeftButton, Qt::NoModifier, head->solo_btn()->rect().center());
            break;
        case Kind::kUndo:
        case Kind::kRedo:
            // As the shortcut comes: a key first, then the stack's step.
            QTest::keyClick(window.get(), Qt::Key_Z,
                            action.kind == Kind::kUndo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            if (action.kind == Kind::kUndo) {
                Undo();
            } else {
                Redo();
            }
            break;
        }
        // Whatever comes next is other input: a waiting jump is a step by now.
        if (action.kind != Kind::kUndo && action.kind != Kind::kRedo &&
            !((action.kind == Kind::kFaderField || action.kind == Kind::kPanField) &&
              action.ending == Ending::kLeftOpen)) {
            // Shift alone types nothing. It is held back after a field left open, since input
            // elsewhere would end that field within its own step.
            QTest::keyClick(window.get(), Qt::Key_Shift);
        }
        // Lets queued signals and posted events arrive before Run reads the values.
        QCoreApplication::processEvents();
    }

    // Compares by identity, not by values. A track that is not among the six gives -1, which
    // matches no row, so it excuses no change when it lands in the touched set.
    int IndexOf(const std::shared_ptr<Track>& track) const {
        for (size_t i = 0; i < tracks_.size(); ++i) {
            if (tracks_[i] == track) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Runs a sequence from the start values; the first broken rule, or nothing.
    std::optional<QString> Run(const std::vector<Action>& actions) {
        Reset();
        // The values expected at each index of the undo stack, with the start values at index 0.
        // An empty entry is a place whose values were never seen.
        std::vector<std::optional<Mixes>> history = {MixesOf(*work)};
        const QString path = dir_.filePath(QStringLiteral("mixer.qvp3"));
        for (size_t step = 0; step < actions.size(); ++step) {
            const Action& action = actions[step];
            // Values and index are taken before Perform, as the rules below compare both sides of
            // the step.
            const Mixes before = MixesOf(*work);
            const int index_before = stack()->index();
            std::set<int> touched;
            if (action.kind == Kind::kUndo && stack()->canUndo()) {
                // The stack's index is the place of the next command to redo, so undo takes back
                // the one before it: at index 3 undo concerns command 2 and redo command 3. It is
                // looked up before Perform, while the index still points there. With nothing to
                // undo or redo the touched set stays empty.
                if (const auto* track = TrackOfCommand(stack()->command(index_before - 1))) {
                    touched.insert(IndexOf(*track));
                }
            } else if (action.kind == Kind::kRedo && stack()->canRedo()) {
                if (const auto* track = TrackOfCommand(stack()->command(index_before))) {
                    touched.insert(IndexOf(*track));
                }
            } else if (action.kind != Kind::kUndo && action.kind != Kind::kRedo) {
                touched.insert(action.track);
                // A field left open commits at the next press (or key) elsewhere.
                if (open_field_track_ >= 0) {
                    touched.insert(open_field_track_);
                }
            }
            Perform(action);
            const bool undoing = action.kind == Kind::kUndo || action.kind == Kind::kRedo;
            if (!undoing) {
                // The press of this step has ended a field left open earlier, so only a field this
                // very step leaves open is carried on to the next.
                open_field_track_ = -1;
                if ((action.kind == Kind::kFaderField || action.kind == Kind::kPanField) &&
                    action.ending == Ending::kLeftOpen) {
                    open_field_track_ = action.track;
                }
            }
            const Mixes after = MixesOf(*work);
            const QString where = QStringLiteral("step %1 (%2): ").arg(step).arg(Describe(action));
            for (size_t i = 0; i < after.size(); ++i) {
                // The values are compared, not the stack, so a change to another track is found
                // whether or not it was recorded.
                if (touched.count(static_cast<int>(i)) == 0 && after[i] != before[i]) {
                    return where + QStringLiteral("track %1 changed, untouched: %2 -> %3")
                                       .arg(i)
                                       .arg(Describe(before), Describe(after));
                }
            }
            const int index = stack()->index();
            if (undoing) {
                // A place without known values is passed over, not filled in from what undo
                // happens to give.
                if (history[index].has_value() && *history[index] != after) {
                    return where + QStringLiteral("values %1, the history's place %2 holds %3")
                                       .arg(Describe(after))
                                       .arg(index)
                                       .arg(Describe(*history[index]));
                }
            } else {
                // An index that stays put means nothing was recorded, so the change could not be
                // undone.
                if (index == index_before && after != before) {
                    return where + QStringLiteral("changed without a step: %1 -> %2").arg(Describe(before), Describe(after));
                }
                // Asked only when exactly one step was added. When a field left open commits in
                // the same action there can be two, and together they may lead back to the values
                // from before.
                if (index > index_before && after == before && index == index_before + 1) {
                    return where + QStringLiteral("a step that changes nothing: %1").arg(stack()->text(index - 1));
                }
                history.resize(index + 1);
                // Only the values after the last of several steps are known. Going from index 4 to
                // 6 empties place 5 and files the new values under 6.
                for (int k = index_before + 1; k < index; ++k) {
                    history[k].reset();
                }
                history[index] = after;
            }
            // Saved after undo and redo too, over the same file each time.
            if (!ProjectFileManager::Save(work, path)) {
                return where + QStringLiteral("the work could not be saved");
            }
            WorksParseError error{};
            const std::shared_ptr<Work> saved = ProjectFileManager::Load(path, &error);
            if (saved == nullptr) {
                return where + QStringLiteral("the saved work could not be read");
            }
            // Exact here as well, so the file has to keep each volume and pan to the last bit,
            // such as the start value -31.4126.
            if (MixesOf(*saved) != after) {
                return where + QStringLiteral("the file says %1, the heads %2").arg(Describe(MixesOf(*saved)), Describe(after));
            }
        }
        return std::nullopt;
    }

    // The shortest sequence found that still breaks a rule: one action left
    // out at a time while the failure stays.
    std::vector<Action> Shrink(std::vector<Action> actions) {
        bool shorter = true;
        while (shorter) {
            shorter = false;
            for (size_t i = 0; i < actions.size(); ++i) {
                std::vector<Action> without = actions;
                // Works on a copy, so a try that no longer fails leaves the sequence whole.
                without.erase(without.begin() + static_cast<long>(i));
                // Any broken rule counts, not just the one that was found first, so the shortened
                // sequence may fail with another message.
                if (Run(without).has_value()) {
                    actions = std::move(without);
                    shorter = true;
                    // Starts again from the first action, because leaving one out can make an
                    // earlier one needless. It ends when a whole pass finds nothing to drop: no
                    // single action can go any more, though a shorter sequence that needs two
                    // dropped at once may exist.
                    break;
                }
            }
        }
        return actions;
    }

    std::vector<std::shared_ptr<Track>> tracks_;
    QTemporaryDir dir_;
    // The track whose field the last step left open, or -1 for none. Run sets it and reads it in
    // the next step, where that track may change along with the one touched.
    int open_field_track_ = -1;
    int saved_interval_ = 400;
};

// The shortest sequences the random runs found before the mends.
TEST_F(TrackMixerPropertyTest, SequencesThatOnceBrokeTheRulesHold) {
    const std::vector<std::vector<Action>> sequences = {
        // A field left with Escape stayed focused, and the first press on another
        // track's control wrote its text ("x" reads as 0 dB) into its own track.
        {{Kind::kFaderField, 0, 55, 0, 0, QStringLiteral("x"), Ending::kEscape},
         {Kind::kPanField, 3, 11, 0, 0, QStringLiteral("1"), Ending::kReturn}},
        // An up-and-down drag on the knob recorded "设置声相：0".
        {{Kind::kPanDrag, 3, 11, 0, -13}},
        // The first click of the double click jumped and recorded a step.
        {{Kind::kFaderField, 1, 76, 0, 0, QStringLiteral("-2.4"), Ending::kEscape}},
        // A knob drag back to where it began left a pan a float's hair away.
        {{Kind::kPanDrag, 0, 11, -32, 7}, {Kind::kPanDrag, 0, 11, 0, 7}},
    };
    // Each sequence begins with Reset inside Run, so their order does not matter and one that
    // fails does not spoil the next.
    for (const std::vector<Action>& sequence : sequences) {
        const std::optional<QString> failure = Run(sequence);
        EXPECT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
    }
}

TEST_F(TrackMixerPropertyTest, EachPressChangesOnlyItsTrackAndTheSavedFileAgrees) {
    // QUORVEL_MIXER_SEED repeats a run; otherwise each run tries new sequences.
    bool given = false;
    // The flag decides and not the value, so 0 can be asked for as a seed; without the variable,
    // or with text that is no number, the flag is false.
    const quint32 seed = qEnvironmentVariableIntValue("QUORVEL_MIXER_SEED", &given);
    const quint32 first_seed = given ? seed : QRandomGenerator::global()->generate();
    constexpr int kSequences = 12;
    constexpr int kSteps = 30;
    // Printed before the first step, so the seed is known even if a sequence crashes the program.
    std::fprintf(stderr, "mixer sequences: seed %u, %d sequences of %d steps\n", first_seed, kSequences, kSteps);
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        // Each sequence has its own generator, so it can be had without those before it: if the
        // sixth sequence of seed 100 fails, the message names 105, and a run started with 105
        // begins with that sequence.
        QRandomGenerator random(first_seed + static_cast<quint32>(sequence));
        std::vector<Action> actions;
        for (int step = 0; step < kSteps; ++step) {
            // The whole sequence is drawn before anything is performed. The actions do not depend
            // on how earlier ones turned out, which lets Shrink leave some out without altering
            // the rest.
            actions.push_back(RandomAction(random));
        }
        const std::optional<QString> failure = Run(actions);
        if (!failure.has_value()) {
            continue;
        }
        const std::vector<Action> shortest = Shrink(actions);
        QStringList steps;
        for (const Action& action : shortest) {
            steps << Describe(action);
        }
        // Shrink hands back only the actions, so they are run once more for their message, which
        // can differ from the first. If the failure does not come back, the message is left empty.
        const std::optional<QString> shortest_failure = Run(shortest);
        ADD_FAILURE() << "seed " << first_seed + static_cast<quint32>(sequence) << ": "
                      << failure->toStdString() << "\nshortest (" << shortest.size()
                      << " steps): " << steps.join(QStringLiteral("; ")).toStdString() << "\n  "
                      << shortest_failure.value_or(QString()).toStdString();
        // The first failing sequence ends the test, and the seeds after it are not tried in this
        // run.
        return;
    }
}

}  // namespace
}  // namespace quorvel::test
