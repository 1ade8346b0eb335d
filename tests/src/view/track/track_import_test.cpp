/*
 * Tests that bring audio files, MIDI files, library materials and voice-to-MIDI results into a
 * work through the track state, then check tracks, patterns, tempos, toasts and undo steps. The
 * fixture replaces the dialog seams with lambdas that record what was offered and answer from its
 * fields, so a test sets its answer before it starts an import. Later tests go further out: real
 * dialogs and file choosers, drops on the scene, mouse drags and pixels read from the screen.
 * Expected positions rest on 480 ticks a beat, so 120 bpm gives 960 ticks a second and 90 bpm
 * gives 720.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsSceneDragDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "smf_bytes.h"
#include "track_seams_fixture.h"
#include "models/provider/model_provider.h"
#include "platform/linux_platform_integration.h"
#include "platform/recording_platform_integration.h"
#include "util/constants.h"
#include "view/dialog/import_bgm_dialog.h"
#include "view/dialog/import_midi_dialog.h"
#include "view/midi/simple_midi_track.h"
#include "view/track/track_import.h"
#include "view/track/track_imports.h"
#include "models/works/current_work.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "works/bean/curve_container.h"
#include "works/bean/note.h"
#include "works/bean/pattern_track.h"

namespace quorvel::test {
namespace {

// The track view on the engine, with settings in the test's folder and the
// MIDI track choice and tempo notice answered by the test.
class TrackImportTest : public TrackSeamsTest {
protected:
    // The base fixture is set up first, and the seams are replaced after it. The lambdas capture
    // this and write into the fixture's fields, so they are meant for the running test alone.
    void SetUp() override {
        TrackSeamsTest::SetUp();
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        DialogSeams& seams = DialogSeams::Get();
        seams.open_import_midi = [this](QWidget*, int kind, const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                                        DialogSeams::MidiImportConfirmed confirmed) {
            // Recorded before any answer, so a test can tell that the choice was opened even when
            // it gives none.
            offered_kinds.append(kind);
            offered_rows = rows;
            // With no answer set the rows are still recorded, but confirmed is not called and the
            // import goes no further.
            if (midi_answer) {
                midi_answer(rows, confirmed);
            }
        };
        seams.open_import_bgm = [this](QWidget*, std::function<void(int)> finished) {
            ++bgm_notices;
            // Answers inside the call, so the import has run on or stopped by the time
            // HandleAudioImport returns to the test.
            finished(bgm_answer);
        };
    }
    // The file closes when the function returns, which flushes the bytes before the caller hands
    // the path to an import. EXPECT is used because a fatal ASSERT cannot stand in a function that
    // returns a value.
    QString WriteMidi(const char* name, const QByteArray& bytes) const {
        const QString path = folder.Path() + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The choice confirms with these options, every row ticked.
    void AnswerMidi(bool with_tempo, bool with_lyrics, bool is_sing, int rap_type) {
        // Captures the options by value, since the lambda is kept in midi_answer and runs after
        // this function has returned.
        midi_answer = [=](const QList<std::shared_ptr<SimpleMidiTrack>>&,
                          const DialogSeams::MidiImportConfirmed& confirmed) {
            confirmed(with_tempo, with_lyrics, is_sing, rap_type);
        };
    }
    // Position and bpm of every tempo in list order, so one comparison catches a wrong value, a
    // missing entry and an extra one. The floats are compared exactly, which works because the
    // tests use tempos such as 90 or 150 that a float holds exactly.
    QList<std::pair<int, float>> Tempos() const {
        QList<std::pair<int, float>> tempos;
        for (int i = 0; i < work->tempo_count(); ++i) {
            tempos.append({work->GetTempo(i)->pos(), work->GetTempo(i)->bpm()});
        }
        return tempos;
    }
    // Fails the test when the track is no singing track or does not hold exactly one pattern. The
    // failure is not fatal, and for a track of another kind the result is null.
    std::shared_ptr<SingPattern> OnlySingPattern(int track_index) const {
        const auto track = std::dynamic_pointer_cast<SingTrack>(work->GetTrack(track_index));
        EXPECT_NE(track, nullptr);
        EXPECT_EQ(track == nullptr ? 0 : track->pattern_count(), 1);
        return track == nullptr ? nullptr : std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    }

    std::function<void(const QList<std::shared_ptr<SimpleMidiTrack>>&, const DialogSeams::MidiImportConfirmed&)>
        midi_answer;
    // One entry for each time the MIDI choice was opened; an empty list shows that an import
    // ended, or went through, without asking.
    QList<int> offered_kinds;
    // The rows are shared pointers, so an answer that changes a row changes the very object that
    // was offered.
    QList<std::shared_ptr<SimpleMidiTrack>> offered_rows;
    // Handed to the notice's callback: 1 confirms it, 0 cancels it.
    int bgm_answer = 1;
    int bgm_notices = 0;
};

// --- Audio ---

TEST_F(TrackImportTest, AudioFileBecomesPatternOnNewTrackFromItsCopy) {
    // The second dot in the file name matters: the track and the pattern are named by the part
    // before the first dot, "voice", not "voice.take1".
    const QString wav = MakeTone(QStringLiteral("voice.take1.wav"), 2.5);
    // A null target asks for a new track; 1920 is the tick where the pattern starts.
    state->HandleAudioImport(wav, nullptr, 1920);

    ASSERT_EQ(work->track_count(), 1);
    const auto track = std::dynamic_pointer_cast<AudioTrack>(work->GetTrack(0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->name(), QStringLiteral("voice"));
    ASSERT_EQ(track->pattern_count(), 1);
    const auto pattern = std::static_pointer_cast<AudioPattern>(track->GetPattern(0));
    EXPECT_EQ(pattern->real_pos(), 1920);
    // 2.5 s at 120 bpm is 2.5 * 960 = 2400 ticks, so the pattern ends at 1920 + 2400 = 4320.
    EXPECT_EQ(pattern->real_pos() + pattern->real_dur(), 4320);
    EXPECT_EQ(pattern->play_dur(), 2400);
    EXPECT_EQ(pattern->name(), QStringLiteral("voice"));
    QFile source(wav);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The copy is named by the MD5 of the file's content, so the expected name is computed from
    // the source's bytes and not from its name.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(source.readAll(), QCryptographicHash::Md5).toHex());
    const QFileInfo copy(pattern->audio_file_path());
    EXPECT_EQ(copy.fileName(), md5 + QStringLiteral(".wav"));
    EXPECT_EQ(copy.dir().dirName(), QStringLiteral("work_audio"));
    EXPECT_TRUE(copy.exists());
    // The new track and its pattern are a single undo step, which is why the one Undo below
    // removes both.
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("导入音频"));
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 120.0f}}));
    EXPECT_NE(state->FindPatternItem(pattern), nullptr);

    Undo();
    EXPECT_EQ(work->track_count(), 0);
    EXPECT_TRUE(state->pattern_items().empty());
}

TEST_F(TrackImportTest, UnreadableAudioIsReportedAndImportsNothing) {
    const QString text = folder.Path() + QStringLiteral("/notes.wav");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a sound");
    // Closed by hand because the import reads the path while this QFile is still in scope;
    // unflushed bytes would make it an empty file.
    file.close();
    const auto target = NewAudioTrack();
    // Two ways to fail: a file that exists but holds no audio, and a path with no file. The toast
    // ends with the path, so the second pass cannot succeed on the first one's message.
    for (const QString& path : {text, folder.Path() + QStringLiteral("/missing.mp3")}) {
        state->HandleAudioImport(path, target, 0);
        EXPECT_EQ(LastToast(), QStringLiteral("音频加载错误: ") + path);
        EXPECT_EQ(target->pattern_count(), 0);
        // The target track was added outside the undo stack, so a count of 0 means the failed
        // import pushed nothing.
        EXPECT_EQ(stack()->count(), 0);
    }
}

TEST_F(TrackImportTest, AccompanimentMaterialTakesItsTempoBeforeTheLengthIsComputed) {
    const QString wav = MakeTone(QStringLiteral("beat.wav"), 2.5);
    ModelProvider* settings = Singleton<ModelProvider>::Instance();

    // Notice on and cancelled: nothing.
    settings->SetSetting("preferences", "preferences_material_set_bpm_1", true);
    bgm_answer = 0;
    // The fourth argument marks the file as accompaniment material and the fifth is the tempo it
    // brings. With the answer 0 neither the tempo nor the track may reach the work.
    state->HandleAudioImport(wav, nullptr, 0, true, 90.0f);
    EXPECT_EQ(bgm_notices, 1);
    EXPECT_EQ(work->track_count(), 0);

    // Notice switched off: the tempo is taken without asking; 2.5 s at 90 bpm.
    settings->SetSetting("preferences", "preferences_material_set_bpm_1", false);
    state->HandleAudioImport(wav, nullptr, 1920, true, 90.0f);
    EXPECT_EQ(bgm_notices, 1);
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 90.0f}}));
    ASSERT_EQ(work->track_count(), 1);
    const auto pattern = std::static_pointer_cast<AudioPattern>(
        std::static_pointer_cast<AudioTrack>(work->GetTrack(0))->GetPattern(0));
    // 2.5 s * 720 ticks = 1800. Had the length been computed before the tempo was set, it would be
    // 2400, and the pattern would last longer than its sound.
    EXPECT_EQ(pattern->real_dur(), 1800);
    EXPECT_EQ(stack()->text(0), QStringLiteral("导入音频"));

    // Tempo and track come back with one Undo, so both belong to the same step.
    Undo();
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 120.0f}}));
    EXPECT_EQ(work->track_count(), 0);

    // A plain file never changes the tempo, even after a confirmed notice.
    settings->SetSetting("preferences", "preferences_material_set_bpm_1", true);
    bgm_answer = 1;
    state->HandleAudioImport(wav, nullptr, 0, false, 90.0f);
    // The count stays at 1 although the setting is on again: with the material flag false the
    // notice is not opened, and the 90 bpm passed along is ignored.
    EXPECT_EQ(bgm_notices, 1);
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 120.0f}}));
}

// --- MIDI ---

TEST_F(TrackImportTest, MidiTemposFollowTheWorksFirstAndAreClamped) {
    // 100 bpm replaces the default, so the tempo found at tick 0 after the import can be traced to
    // the work and not to the 120 bpm that a MIDI file has when it names none.
    work->ClearTempos();
    work->AddTempo(0, 100.0f);
    // The only tempo comes at tick 960: 120000 microseconds a beat is 60000000 / 120000 = 500 bpm,
    // which is clamped to 400. The file says nothing about tick 0, so the work's 100 bpm stays
    // there.
    const QString path = WriteMidi(
        "tempo.mid", SmfFile({SmfTrack().Name(0, "主歌").Lyric(0, "你").Note(0, 480, 60).Tempo(960, 120000).End()}));
    AnswerMidi(true, false, true, 1);
    state->HandleMidiImport(path);

    ASSERT_EQ(offered_rows.size(), 1);
    EXPECT_EQ(offered_rows.first()->name, QStringLiteral("主歌"));
    EXPECT_EQ(offered_rows.first()->note_count, QStringLiteral("1"));
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 100.0f}, {960, 400.0f}}));
    ASSERT_EQ(work->track_count(), 1);
    const auto pattern = OnlySingPattern(0);
    ASSERT_EQ(pattern->notes().size(), 1);
    // The answer declined lyrics, so the file's "你" is dropped and the note gets the default lyric
    // with its matching pronunciation.
    EXPECT_EQ(pattern->notes().first()->GetLyric(), QStringLiteral("啦"));
    EXPECT_EQ(pattern->notes().first()->pronouncing(), QStringLiteral("la"));
    EXPECT_EQ(work->GetTrack(0)->name(), QStringLiteral("主歌"));
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("导入midi"));

    Undo();
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 100.0f}}));
    EXPECT_EQ(work->track_count(), 0);

    // A tempo map spread over the tracks lists a later change first: the file's own
    // start tempo still stands at tick 0, not the work's.
    const QString spread = WriteMidi(
        "spread.mid", SmfFile({SmfTrack().Tempo(1920, 600000).End(),
                               SmfTrack().Tempo(0, 400000).Note(0, 480, 60).End()}));
    AnswerMidi(true, true, true, 1);
    state->HandleMidiImport(spread);
    // 400000 microseconds a beat is 150 bpm and 600000 is 100 bpm. The first tempo event met while
    // reading sits at tick 1920, so a reader that judged the file's start by it would wrongly keep
    // the work's tempo at 0.
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 150.0f}, {1920, 100.0f}}));
}

TEST_F(TrackImportTest, MidiRowsNameTheirOwnTracks) {
    // A named conductor track without notes and an unnamed track with notes: each
    // row, and the track it becomes, keeps the name of the track its notes are in.
    const QString path = WriteMidi("conductor.mid",
                                   SmfFile({SmfTrack().Name(0, "歌名").Tempo(0, 500000).End(),
                                            SmfTrack().Name(0, "Vocal").Note(0, 480, 60).End(),
                                            SmfTrack().Note(0, 480, 62).End(),
                                            SmfTrack().Name(0, "Harmony").Note(0, 480, 64).End()}));
    AnswerMidi(false, true, true, 1);
    state->HandleMidiImport(path);

    // Four tracks in the file but three rows: the conductor track has no notes, so it is not
    // offered and its name must not slide onto the next row.
    ASSERT_EQ(offered_rows.size(), 3);
    EXPECT_EQ(offered_rows[0]->name, QStringLiteral("Vocal"));
    EXPECT_EQ(offered_rows[1]->name, QStringLiteral("未命名"));
    EXPECT_EQ(offered_rows[2]->name, QStringLiteral("Harmony"));
    ASSERT_EQ(work->track_count(), 3);
    EXPECT_EQ(work->GetTrack(0)->name(), QStringLiteral("Vocal"));
    EXPECT_EQ(work->GetTrack(2)->name(), QStringLiteral("Harmony"));
    // Key 64 belongs to "Harmony" alone, so this ties the notes, and not just the name, to the
    // right track.
    EXPECT_EQ(OnlySingPattern(2)->notes().first()->key_index(), 64);
}

TEST_F(TrackImportTest, MidiRowsFindTheirTracks) {
    const QByteArray two_rows = SmfFile({SmfTrack().Name(0, "A").Note(0, 480, 60).End(),
                                         SmfTrack().Name(0, "B").Note(0, 480, 62).Note(480, 960, 64).End()});
    const QString path = WriteMidi("two.mid", two_rows);

    // Without a target: two new tracks after the existing one, in the file's order,
    // also after an undo and a redo.
    const auto existing = NewAudioTrack();
    AnswerMidi(false, true, true, 1);
    state->HandleMidiImport(path);
    // The first pass checks the import, undoes it and redoes it; the second checks the redone
    // state and undoes it again. The loop thus ends with the existing track alone, which the track
    // counts further down rely on.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "imported" : "redone");
        ASSERT_EQ(work->track_count(), 3);
        EXPECT_EQ(work->GetTrack(0), existing);
        EXPECT_EQ(work->GetTrack(1)->name(), QStringLiteral("A"));
        EXPECT_EQ(work->GetTrack(2)->name(), QStringLiteral("B"));
        EXPECT_EQ(OnlySingPattern(1)->notes().size(), 1);
        EXPECT_EQ(OnlySingPattern(2)->notes().size(), 2);
        // Each pattern shows in its own track's lane.
        const double upper = state->FindPatternItem(OnlySingPattern(1))->y();
        const double lower = state->FindPatternItem(OnlySingPattern(2))->y();
        EXPECT_GT(lower, upper);
        Undo();
        ASSERT_EQ(work->track_count(), 1);
        if (pass == 0) {
            Redo();
        }
    }

    // Into a singing target with a singing track below: rows 1 and 2 go there.
    const auto first = NewSingTrack();
    const auto second = NewSingTrack();
    // Both rows find a singing track, the target and the one below it, so the count stays at 3 and
    // no track is made. The notes begin at tick 0 of the file, so the pattern starts at the given
    // 960.
    state->HandleMidiImport(path, first, 960);
    ASSERT_EQ(work->track_count(), 3);
    ASSERT_EQ(first->pattern_count(), 1);
    ASSERT_EQ(second->pattern_count(), 1);
    EXPECT_EQ(first->GetPattern(0)->real_pos(), 960);
    EXPECT_EQ(first->GetPattern(0)->name(), QStringLiteral("A"));
    EXPECT_EQ(second->GetPattern(0)->name(), QStringLiteral("B"));
    // Takes the two patterns out again but leaves both singing tracks, which were added outside
    // the undo stack.
    Undo();

    // Rap into a singing target: a new rap track at the end; dashes read "啦".
    const QString rap = WriteMidi("rap.mid", SmfFile({SmfTrack().Lyric(0, "-").Note(0, 480, 60).End()}));
    // The third argument is false, so the rows come in as rap, here of type 3.
    AnswerMidi(false, true, false, 3);
    state->HandleMidiImport(rap, first, 0);
    // The singing target cannot hold rap, so it stays empty and the new track is appended at index
    // 3.
    ASSERT_EQ(work->track_count(), 4);
    EXPECT_EQ(first->pattern_count(), 0);
    const auto made = std::static_pointer_cast<SingTrack>(work->GetTrack(3));
    EXPECT_TRUE(made->is_rap_track());
    const auto pattern = OnlySingPattern(3);
    EXPECT_EQ(pattern->rap_type(), 3);
    EXPECT_EQ(pattern->notes().first()->GetLyric(), QStringLiteral("啦"));
}

TEST_F(TrackImportTest, MidiFailuresAreReported) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString toast;
    };
    // The first file has no valid header, the second is valid but has no notes; each has its own
    // message.
    const Case cases[] = {
        {"broken.mid", QByteArray("MThd garbage"), QStringLiteral("解析midi文件失败")},
        {"empty.mid", SmfFile({SmfTrack().Tempo(0, 500000).End()}), QStringLiteral("未找到有效内容")},
    };
    for (const Case& c : cases) {
        state->HandleMidiImport(WriteMidi(c.name, c.bytes));
        EXPECT_EQ(LastToast(), c.toast) << c.name;
    }
    // Both files were turned down before the choice was opened, so the user is not asked about
    // rows that do not exist.
    EXPECT_TRUE(offered_kinds.isEmpty());
    state->HandleMidiImport(folder.Path() + QStringLiteral("/missing.mid"));
    EXPECT_EQ(LastToast(), QStringLiteral("解析midi文件失败"));
    EXPECT_EQ(toasts.last().first, kToastError);

    // The user unticks every row: nothing is imported.
    midi_answer = [](const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                     const DialogSeams::MidiImportConfirmed& confirmed) {
        for (const auto& row : rows) {
            row->selected = false;
        }
        // Confirming with nothing ticked is not the same as cancelling: the import goes on, finds
        // no selected row and reports it.
        confirmed(true, true, true, 1);
    };
    state->HandleMidiImport(WriteMidi("one.mid", SmfFile({SmfTrack().Note(0, 480, 60).End()})));
    EXPECT_EQ(LastToast(), QStringLiteral("未选择有效midi"));
    EXPECT_EQ(toasts.last().first, kToastError);
    EXPECT_EQ(work->track_count(), 0);
    EXPECT_EQ(stack()->count(), 0);
}

// The editor's own dialogs, clicked as a user does.
TEST_F(TrackImportTest, RealDialogsCarryTheUsersChoice) {
    DialogSeams::Reset();
    // Reset also drops the toast recorder, so it is put back; LastToast and toasts would otherwise
    // see nothing from the real dialogs.
    DialogSeams::Get().toast = [this](int level, const QString& text) { toasts.append({level, text}); };
    // Clicks a named child in its middle, or at the given point. QPoint(0, 0) counts as null and
    // so also means the middle. A failed ASSERT leaves only this lambda, and the test carries on.
    const auto click = [](QWidget* dialog, const char* name, QPoint at = {}) {
        QWidget* target = dialog->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(target, nullptr) << name;
        QTest::mouseClick(target, Qt::LeftButton, {}, at.isNull() ? target->rect().center() : at);
    };

    const QString path = WriteMidi("two.mid", SmfFile({SmfTrack().Name(0, "A").Note(0, 480, 60).End(),
                                                       SmfTrack().Name(0, "B").Note(0, 480, 62).End()}));
    state->HandleMidiImport(path);
    // The call has returned while the dialog is still open, so the test can find it as a child of
    // the view and click it; the import is finished from the dialog's confirm button.
    auto* choice = widget->findChild<ImportMidiDialog*>();
    ASSERT_NE(choice, nullptr);
    auto* list = choice->findChild<QListWidget*>(QStringLiteral("list_view"));
    for (int i = 0; i < list->count(); ++i) {
        // The rows start ticked, so one click on each unticks it.
        click(list->itemWidget(list->item(i)), "item_cb");
    }
    click(choice, "post_bt");
    EXPECT_EQ(LastToast(), QStringLiteral("未选择有效midi"));
    EXPECT_EQ(toasts.last().first, kToastError);
    EXPECT_EQ(work->track_count(), 0);

    const QString wav = MakeTone(QStringLiteral("beat.wav"), 1.0);
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_material_set_bpm_1", true);
    state->HandleAudioImport(wav, nullptr, 0, true, 90.0f);
    auto* notice = widget->findChild<ImportBgmDialog*>();
    ASSERT_NE(notice, nullptr);
    // Clicks near the top left corner instead of the middle. This is the choice not to be
    // reminded, so it has to come before the confirming button closes the notice.
    click(notice, "impot_lrc_cb", QPoint(8, 8));
    click(notice, "post_bt");
    ASSERT_EQ(work->track_count(), 1);
    // A closed dialog is only queued for deletion. Running the queued deletions now keeps the
    // search below from finding the old notice and taking it for a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Not reminded again: the next material comes in at once and sets the tempo.
    work->ClearTempos();
    // The first import already set 90 bpm, so the tempo is put back to 120; otherwise the last
    // check would pass even if the second import changed nothing.
    work->AddTempo(0, 120.0f);
    state->HandleAudioImport(wav, nullptr, 0, true, 90.0f);
    EXPECT_EQ(widget->findChild<ImportBgmDialog*>(), nullptr);
    EXPECT_EQ(work->track_count(), 2);
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 90.0f}}));
}

// The chooser opens over the editor's window with the window's look: opened on
// the track view it took the view's sheet, which drew its name field as bare
// dark background without a frame.
TEST_F(TrackImportTest, TheImportChooserHasTheWindowsLookNotTheTrackViews) {
    PlatformIntegration::SetInstance(std::make_unique<LinuxPlatformIntegration>());
    QWidget window;
    window.resize(1200, 600);
    // Gives the view a window above it, so that the view's style sheet and the window's look can
    // be told apart.
    widget->setParent(&window);
    window.show();
    QRgb field = 0;
    // The chooser blocks in its own event loop until it is closed, so the check is queued
    // beforehand and runs inside that loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* chooser = qobject_cast<QFileDialog*>(top); chooser != nullptr && chooser->isVisible()) {
                // "fileNameEdit" is the object name of the name field in Qt's own file dialog, so
                // this works only while that dialog, and not a native one, is shown.
                if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    const QImage look = name->grab().toImage();
                    field = look.pixel(look.width() / 2, look.height() / 2);
                }
                // Ends the chooser's event loop; without it the call below would not return.
                chooser->reject();
            }
        }
    });
    state->ImportAudioForFileSelectDialog(nullptr, 0);
    // The window is a local variable and deletes its children when it goes, while the view belongs
    // to the fixture. Taking the view out first prevents a double deletion.
    widget->setParent(nullptr);
    // 0 is the starting value and cannot come from an opaque pixel, whose alpha is 255, so this
    // shows that a chooser was found and its field read.
    EXPECT_NE(field, 0u);
    EXPECT_NE(field, qRgb(0x25, 0x28, 0x2B));
}

TEST_F(TrackImportTest, FileChoosersStartInTheLastFolderAndRespectTheTrackLimit) {
    auto platform = std::make_unique<RecordingPlatformIntegration>();
    // Ownership moves to PlatformIntegration in the next line; this plain pointer stays usable
    // while that instance is installed.
    RecordingPlatformIntegration* chooser = platform.get();
    PlatformIntegration::SetInstance(std::move(platform));
    const QString wav = MakeTone(QStringLiteral("take.wav"), 1.0);

    // An empty path stands for a cancelled chooser: the call is recorded but nothing is imported.
    chooser->open_answer = QString();
    state->ImportAudioForFileSelectDialog(nullptr, 0);
    ASSERT_EQ(chooser->calls.size(), 1);
    EXPECT_TRUE(chooser->calls.first().startsWith(QStringLiteral("open 导入音频 ")));
    EXPECT_TRUE(chooser->calls.first().endsWith(
        QStringLiteral("音频文件 (*.mp3 *.wav *.flac *.ape *.m4a *.ogg *.mp4 *.mp2);;所有文件 (*.*)")));
    EXPECT_EQ(work->track_count(), 0);

    chooser->open_answer = wav;
    state->ImportAudioForFileSelectDialog(nullptr, 0);
    EXPECT_EQ(work->track_count(), 1);
    // The folder is stored after a file was chosen, and the next chooser must open there, as its
    // recorded call shows.
    EXPECT_EQ(Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", "preferences_import_audio_path",
                                                                     QString()),
              QFileInfo(wav).absolutePath());
    state->ImportAudioForFileSelectDialog(nullptr, 0);
    // Both values go into a single arg call, so a percent sign in the folder's path is not taken
    // for a place marker.
    EXPECT_EQ(chooser->calls.last(), QStringLiteral("open 导入音频 %1 音频文件 (%2);;所有文件 (*.*)")
                                         .arg(QFileInfo(wav).absolutePath(), audio_file_filter));

    // Adds tracks straight to the work to reach the limit, without going through the undo stack.
    while (work->track_count() < TrackState::kMaxTrackCount) {
        work->AddTrack(std::make_shared<AudioTrack>());
    }
    const int calls = chooser->calls.size();
    state->ImportMidiForFileSelectDialog(nullptr, 0);
    EXPECT_EQ(LastToast(), QStringLiteral("超出最大轨道限制"));
    EXPECT_EQ(toasts.last().first, kToastError);
    // The limit is tested before the chooser opens, so the user does not pick a file only to have
    // it refused.
    EXPECT_EQ(chooser->calls.size(), calls);
}

TEST_F(TrackImportTest, MaterialsComeInAsRapFlowsAndAccompaniments) {
    StateImports state_imports(state.get());
    const QString flow = WriteMidi("flow.mid", SmfFile({SmfTrack().Lyric(0, "-").Note(0, 480, 60).End()}));
    // The title passed in, not the file's name, becomes the pattern's name. The flow comes in as
    // rap of type 1 with the dash read as "啦", the same reading as in a MIDI import with lyrics.
    ImportMaterial(&state_imports, flow, QStringLiteral("flow"), QStringLiteral("律动"), 96.0f);
    EXPECT_TRUE(offered_kinds.isEmpty());  // no choice for a material
    ASSERT_EQ(work->track_count(), 1);
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    EXPECT_TRUE(track->is_rap_track());
    const auto pattern = OnlySingPattern(0);
    EXPECT_EQ(pattern->name(), QStringLiteral("律动"));
    EXPECT_EQ(pattern->rap_type(), 1);
    EXPECT_EQ(pattern->notes().first()->GetLyric(), QStringLiteral("啦"));

    // A full work takes no flow; an accompaniment asks nothing of the track count.
    while (work->track_count() < TrackState::kMaxTrackCount) {
        work->AddTrack(std::make_shared<AudioTrack>());
    }
    ImportMaterial(&state_imports, flow, QStringLiteral("flow"), QStringLiteral("律动"), 96.0f);
    EXPECT_EQ(LastToast(), QStringLiteral("超出最大轨道限制"));
    EXPECT_EQ(toasts.last().first, kToastError);
    EXPECT_EQ(work->track_count(), TrackState::kMaxTrackCount);
    // The notice is switched off so that the accompaniment takes its 96 bpm at once, without a
    // question.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_material_set_bpm_1", false);
    ImportMaterial(&state_imports, MakeTone(QStringLiteral("beat.wav"), 1.0), QStringLiteral("beat"), QString(), 96.0f);
    // One above the limit: the refusal above holds for the flow, while the accompaniment still
    // gets its own track.
    EXPECT_EQ(work->track_count(), TrackState::kMaxTrackCount + 1);
    EXPECT_EQ(Tempos(), (QList<std::pair<int, float>>{{0, 96.0f}}));
}

// Drags the file onto the scene point and drops it there, as the view would.
void DropFile(QGraphicsScene* scene, const QString& path, const QString& material_type, QPointF at) {
    // Lives on the stack, which is enough because sendEvent delivers both events before this
    // function returns.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    if (!material_type.isEmpty()) {
        // A material is marked by properties on the mime object; without them the drop looks like
        // a plain file from outside.
        mime.setProperty("type", material_type);
        mime.setProperty("title", QStringLiteral("律动"));
    }
    // The enter event comes first, as in a real drag, so that the scene has taken up the drag
    // before the drop arrives.
    for (const QEvent::Type type : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDrop}) {
        QGraphicsSceneDragDropEvent event(type);
        event.setMimeData(&mime);
        event.setScenePos(at);
        event.setPossibleActions(Qt::CopyAction);
        event.setProposedAction(Qt::CopyAction);
        QCoreApplication::sendEvent(scene, &event);
    }
}

// The row below the last track makes new tracks, so a full work refuses MIDI
// dropped there in words, as the material library and the MIDI chooser do.
TEST_F(TrackImportTest, MidiDroppedBelowTheLastTrackOfAFullWorkIsRefused) {
    AnswerMidi(false, true, true, 0);
    const QString flow = WriteMidi("flow.mid", SmfFile({SmfTrack().Lyric(0, "-").Note(0, 480, 60).End()}));
    // Stops one short of the limit, so the first drop still makes a track. This proves that the
    // point lies where new tracks are made, before the same kind of drop is refused.
    while (work->track_count() < TrackState::kMaxTrackCount - 1) {
        work->AddTrack(std::make_shared<AudioTrack>());
    }
    const QPointF below_last(100, work->track_count() * 76 + 30);
    DropFile(scene(), flow, QStringLiteral("flow"), below_last);
    ASSERT_EQ(work->track_count(), TrackState::kMaxTrackCount);
    const int steps = stack()->count();
    for (const QString& type : {QStringLiteral("flow"), QString()}) {
        // The point is computed again from the count, because the track made by the first drop has
        // moved the free row down.
        DropFile(scene(), flow, type, QPointF(100, work->track_count() * 76 + 30));
        EXPECT_EQ(LastToast(), QStringLiteral("超出最大轨道限制")) << type.toStdString();
        EXPECT_EQ(work->track_count(), TrackState::kMaxTrackCount) << type.toStdString();
        EXPECT_EQ(stack()->count(), steps) << type.toStdString();
        // Cleared so that the second pass, the plain file, has to produce its own message.
        toasts.clear();
    }
    // A refused drop must also end the scene's drag state, or the scene would still act as if a
    // file hung over it.
    EXPECT_EQ(scene()->drag_kind(), TrackScene::kDragNone);
}

// --- Voice to MIDI ---

TEST_F(TrackImportTest, VoiceToMidiKeepsWholeNotesWithConsonantsAndPitchCurve) {
    const auto audio_track = NewAudioTrack();
    const auto source = AddAudioPattern(audio_track, 0, 2.0);  // 0 .. 1920
    // The file names no tempo, so it counts as 120 bpm like the work, and its ticks need no
    // conversion. The second note ends at 2400, past the source's 1920.
    const QString path = WriteMidi(
        "a2m.mid", SmfFile({SmfTrack().Note(960, 1440, 57).Note(1800, 2400, 60).End()}));
    const float pitches[] = {110.0f, 220.0f};
    const float consonants[] = {0.05f, 0.02f};
    state->HandleA2MMid(path, pitches, 2, consonants, 2, source);

    ASSERT_EQ(work->track_count(), 2);
    const auto track = std::dynamic_pointer_cast<SingTrack>(work->GetTrack(1));
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->is_rap_track());
    const auto pattern = OnlySingPattern(1);
    ASSERT_EQ(pattern->notes().size(), 1);  // the note past the audible end is dropped
    EXPECT_EQ(pattern->notes().first()->start() + pattern->real_pos(), 960);
    // 0.05 s * 960 ticks = 48. The consonant lengths are listed by note, so the first belongs to
    // the note that is kept.
    EXPECT_EQ(pattern->notes().first()->user_consonant_len(), 48);
    const QList<float>& curve = *pattern->GetCurve(0);
    ASSERT_GT(curve.size(), 10);
    // 110 Hz is key 45 and 220 Hz is key 57; the curve holds the key plus 0.5, hence 45.5 and
    // 57.5.
    EXPECT_FLOAT_EQ(curve.at(0), 45.5f);
    // Pitches come every 10 ms, which is 9.6 ticks here, and the curve has one value per tick.
    // From tick 10 on the second and last pitch is held.
    for (int u = 10; u < curve.size(); ++u) {
        ASSERT_FLOAT_EQ(curve.at(u), 57.5f) << u;
    }
    // Tick 5 lies between the two pitches, so its value has to be blended and not a jump from one
    // to the other.
    EXPECT_GT(curve.at(5), 45.5f);
    EXPECT_LT(curve.at(5), 57.5f);
    EXPECT_EQ(stack()->text(0), QStringLiteral("导入midi"));
}

// The job answers at 120 bpm (960 ticks a second); in a work at 90 bpm (720 a
// second) each note, its consonant and the pitch under it stay at the take's
// seconds, counted from where the take starts in the work.
TEST_F(TrackImportTest, VoiceToMidiAtAnotherTempoLandsAtTheTakesTimes) {
    // Set before the audio comes in, so that the take's length and position are already counted at
    // 90 bpm.
    work->GetTempo(0)->set_bpm(90.0f);
    const QString take = MakeTone(QStringLiteral("take.wav"), 3.0);
    state->HandleAudioImport(take, nullptr, 720);  // from 1.0 s
    const auto audio_track = std::dynamic_pointer_cast<AudioTrack>(work->GetTrack(0));
    ASSERT_NE(audio_track, nullptr);
    const auto source = std::static_pointer_cast<AudioPattern>(audio_track->GetPattern(0));
    ASSERT_EQ(source->real_pos(), 720);
    // As the job writes it: its tempo, then notes at 0.5 .. 1.0 s and 1.25 .. 2.0 s of the take.
    const QString path =
        WriteMidi("a2m.mid", SmfFile({SmfTrack().Tempo(0, 500000).Note(480, 960, 57).Note(1200, 1920, 62).End()}));
    // One pitch per 10 ms for the 3 s take: index 50 to 99 covers 0.5 to 1.0 s, and 125 to 199
    // covers 1.25 to 2.0 s. The values match the keys of the two notes, and the rest stays 0.
    std::vector<float> pitches(300, 0.0f);
    std::fill(pitches.begin() + 50, pitches.begin() + 100, 220.0f);
    std::fill(pitches.begin() + 125, pitches.begin() + 200, 293.66f);
    const float consonants[] = {0.05f, 0.1f};
    state->HandleA2MMid(path, pitches.data(), int(pitches.size()), consonants, 2, source);

    const auto pattern = OnlySingPattern(1);
    ASSERT_EQ(pattern->notes().size(), 2);
    const struct {
        double start, end, consonant;  // seconds of the take
        float key;
    } expected[] = {{0.5, 1.0, 0.05, 57}, {1.25, 2.0, 0.1, 62}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& note = pattern->notes().at(i);
        const int start = pattern->real_pos() + note->start();
        // The first note starts 0.5 s into a take that begins at 1.0 s, so at tick 720 + 360 =
        // 1080. The tolerance is less than one tick, about 1.4 ms at 90 bpm, so a note that is one
        // tick off fails.
        EXPECT_NEAR(work->TickToTime(start), 1.0 + expected[i].start, 1e-3);
        EXPECT_NEAR(work->TickToTime(start + note->width()), 1.0 + expected[i].end, 1e-3);
        // The consonant reaches back from the note's start: 0.05 s is 36 ticks here. Left at the
        // 48 ticks of 120 bpm it would last 0.067 s and miss the tolerance.
        EXPECT_NEAR(work->TickToTime(start) - work->TickToTime(start - note->user_consonant_len()),
                    expected[i].consonant, 2e-3);
        // On the curve key k + 0.5 is the pitch of key k (the middle of its row).
        const int middle = note->start() + note->width() / 2;
        // The first note's middle is 0.75 s into the take, pitch index 75, well inside the filled
        // range; a curve still laid out at 120 bpm would be read at the wrong time.
        EXPECT_NEAR(pattern->GetCurve(CurveContainer::kPitchCurve)->at(middle), expected[i].key + 0.5f, 0.01);
    }
}

// A job's or an import's new track below the view's bottom is scrolled to,
// up or down only.
TEST_F(TrackImportTest, NewTracksOfJobsAndImportsAreScrolledIntoView) {
    const QString midi = WriteMidi("two.mid", SmfFile({SmfTrack().Name(0, "A").Note(0, 480, 60).End(),
                                                       SmfTrack().Name(0, "B").Note(0, 480, 62).End()}));
    const QString a2m = WriteMidi("a2m.mid", SmfFile({SmfTrack().Note(0, 480, 57).End()}));
    const QString wav = MakeTone(QStringLiteral("take.wav"), 1.0);
    AnswerMidi(false, true, true, 1);
    // Captured by reference in the cases, so the pattern assigned later in the loop is the one the
    // voice-to-MIDI case uses.
    std::shared_ptr<AudioPattern> source;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"voice to midi", [&] { state->HandleA2MMid(a2m, nullptr, 0, nullptr, 0, source); }},
        {"midi file", [&] { state->HandleMidiImport(midi); }},
        {"audio file", [&] { state->HandleAudioImport(wav); }},
    };
    // Low enough that six rows do not fit, so a track added after them starts out of sight.
    widget->resize(1200, 400);
    for (const auto& [name, import] : cases) {
        SCOPED_TRACE(name);
        // Adds tracks in the first pass only: the Undo at the end of each pass brings the count
        // back to 6.
        while (work->track_count() < 6) {
            source = AddAudioPattern(NewAudioTrack(), 0, 1.0);
        }
        // A sideways position other than 0, so that a scroll back to the start would show up in
        // the check below.
        widget->horizontalScrollBar()->setValue(200);
        widget->verticalScrollBar()->setValue(0);
        const int first_new = work->track_count();
        import();
        ASSERT_GT(work->track_count(), first_new);
        // The visible part in scene coordinates, to be compared with the first new track's row,
        // which must lie in it from top to bottom.
        const QRectF shown = widget->mapToScene(widget->viewport()->rect()).boundingRect();
        const double row_height = scene()->RowHeight();
        const double top = first_new * row_height + scene()->TopOffset();
        EXPECT_GE(top, shown.top());
        EXPECT_LE(top + row_height, shown.bottom());
        EXPECT_EQ(widget->horizontalScrollBar()->value(), 200);
        Undo();
        ASSERT_EQ(work->track_count(), first_new);
    }
}

// A job's result may land while the person drags a pattern: the drag goes on
// with the patterns it picked up, to where the pointer lets go, and the result
// stays where it came. (A voice to MIDI selects its pattern, a separation clears
// the selection.)
TEST_F(TrackImportTest, AResultArrivingDuringAPatternDragLeavesTheDragAlone) {
    const QString a2m = WriteMidi("a2m.mid", SmfFile({SmfTrack().Note(0, 480, 57).End()}));
    const QString wav = MakeTone(QStringLiteral("take.wav"), 1.0);
    const std::pair<const char*, std::function<void(const std::shared_ptr<AudioPattern>&)>> arrivals[] = {
        {"voice to midi",
         [&](const std::shared_ptr<AudioPattern>& source) {
             state->HandleA2MMid(a2m, nullptr, 0, nullptr, 0, source);
         }},
        {"separation", [&](const std::shared_ptr<AudioPattern>&) { state->HandleAudioImport(wav); }},
    };
    for (const auto& [name, arrive] : arrivals) {
        SCOPED_TRACE(name);
        const auto dragged = AddSingPattern(NewSingTrack(), 0, 1920);
        // Looked up in the work, because the second pass finds the tracks of the first still there
        // and its own rows further down.
        const int row = work->IndexOfTrack(work->FindTrack(dragged->id.track_id));
        const auto source = AddAudioPattern(NewAudioTrack(), 1920, 2.0);
        const int tracks_before = work->track_count();

        // Press at 960 and move to 1440, so the drag is under way when the result arrives; the
        // move to 1920 comes after it. The pointer travels 960 ticks in all, which is the position
        // expected below.
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(960, row));
        QTest::mouseMove(viewport(), PointAt(1440, row));
        arrive(source);
        ASSERT_EQ(work->track_count(), tracks_before + 1);
        // New tracks go to the end, so the result is at the old count. The cast is to PatternTrack
        // because it is a singing track in one case and an audio track in the other.
        const auto result = std::dynamic_pointer_cast<PatternTrack>(work->GetTrack(tracks_before))->GetPattern(0);
        // Read before the drag goes on, so any later shift of the result can only come from the
        // drag or its undo.
        const int result_pos = result->real_pos();
        QTest::mouseMove(viewport(), PointAt(1920, row));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(1920, row));

        EXPECT_EQ(dragged->real_pos(), 960);
        EXPECT_EQ(result->real_pos(), result_pos);
        EXPECT_EQ(work->track_count(), tracks_before + 1);
        EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("分片位置、长度改变"));
        // The move is the top step, with the import's step under it, so one Undo puts the dragged
        // pattern back at 0 and leaves the result in the work.
        Undo();
        EXPECT_EQ(dragged->real_pos(), 0);
        EXPECT_EQ(result->real_pos(), result_pos);
    }
}

// A press whose release never reached its pattern (the grab lost, as to a
// dialog opening) leaves nothing picked up for the next drag.
TEST_F(TrackImportTest, ADragWithoutItsReleaseLeavesNothingForTheNext) {
    const auto lost = AddSingPattern(NewSingTrack(), 0, 1920);
    const auto next = AddSingPattern(NewSingTrack(), 0, 1920);
    const auto row_of = [&](const std::shared_ptr<SingPattern>& pattern) {
        return work->IndexOfTrack(work->FindTrack(pattern->id.track_id));
    };
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(960, row_of(lost)));
    ASSERT_NE(state->scene()->mouseGrabberItem(), nullptr);
    // Takes the mouse away from the pattern, so the release sent next reaches the view but not the
    // item that was pressed.
    state->scene()->mouseGrabberItem()->ungrabMouse();
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(960, row_of(lost)));

    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(960, row_of(next)));
    QTest::mouseMove(viewport(), PointAt(1440, row_of(next)));
    QTest::mouseMove(viewport(), PointAt(1920, row_of(next)));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(1920, row_of(next)));
    // Only the second drag may count: 1920 - 960 = 960 ticks for its own pattern. If the first
    // press were still remembered, the other pattern would move along.
    EXPECT_EQ(next->real_pos(), 960);
    EXPECT_EQ(lost->real_pos(), 0);
}

// Where the screen shows the playhead, in view x: the middle of the head's
// bright span in the ruler and the stem's column in the rows.
struct ShownPlayhead {
    // -1 means no clear mark was found, which cannot pass for a playhead position inside the view.
    double head = -1;
    double line = -1;
};

ShownPlayhead PlayheadOnScreen(QWidget* view) {
    // Lets pending repaints happen before the screen is read.
    QCoreApplication::processEvents();
    // Reads the screen instead of rendering the widget again, since a fresh rendering would hide
    // an area that was not repainted after a change.
    const QImage screen = view->screen()->grabWindow(view->winId()).toImage();
    // The middle of the pixels on row y brighter than the grid lines, when they
    // lie together.
    const auto middle_of_bright = [&screen](int y, int max_width) {
        QList<int> xs;
        for (int x = 0; x < screen.width(); ++x) {
            if (qGray(screen.pixel(x, y)) > 80) {
                xs.append(x);
            }
        }
        // Bright pixels from 100 to 108 give 104. A span as wide as max_width or wider means
        // something else on the row is bright too, so no position is reported.
        return xs.isEmpty() || xs.last() - xs.first() >= max_width ? -1.0 : (xs.first() + xs.last()) / 2.0;
    };
    // The head is looked for on row 30, in the ruler, with up to 16 pixels; the stem halfway down
    // the view, with fewer than 3.
    return {middle_of_bright(30, 16), middle_of_bright(view->height() / 2, 3)};
}

// However the tempo list changes, the playhead's head in the ruler stands on its
// line at the play position the new tempos give.
TEST_F(TrackImportTest, TempoChangesKeepThePlayheadsHeadOnItsLine) {
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_material_set_bpm_1", false);
    const QString beat = MakeTone(QStringLiteral("beat.wav"), 1.0);
    // The position is in seconds, so it keeps its value while the x belonging to it moves with
    // each tempo: 2.5 s is 2400 ticks at 120 bpm, 1200 at 60 and 1800 at 90.
    control->SetPlayPosition(2.5, true);
    const auto edit_tempo = [] {
        auto* command = new SongTempoEditCommand;
        // The command stores the tempo list before the change and again after it, so the two
        // captures have to stand on either side of the edit.
        SongTempoEditCommand::CaptureTempos(command, true);
        CurrentEditedWork()->ClearTempos();
        CurrentEditedWork()->AddTempo(0, 60.0f);
        SongTempoEditCommand::CaptureTempos(command, false);
        Push(command);
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"edit", edit_tempo},
        {"undo", [] { Undo(); }},
        {"redo", [] { Redo(); }},
        {"accompaniment", [&] { state->HandleAudioImport(beat, nullptr, 0, true, 90.0f); }},
        {"undo of the accompaniment", [] { Undo(); }},
    };
    // A first reading whose result is not used; it lets the view paint before the steps begin.
    PlayheadOnScreen(widget.get());
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const double before = state->x_axis()->SecondsToViewX(control->play_pos());
        step();
        const double x = state->x_axis()->SecondsToViewX(control->play_pos());
        // The step must really move the playhead; otherwise a head and line that were not redrawn
        // would pass the checks below.
        ASSERT_NE(x, before);
        const ShownPlayhead shown = PlayheadOnScreen(widget.get());
        EXPECT_NEAR(shown.line, x, 1.0);
        EXPECT_NEAR(shown.head, x, 1.0);
    }
}

}  // namespace
}  // namespace quorvel::test
