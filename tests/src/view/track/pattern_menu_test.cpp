/*
 * Exercises the clipboard handlers and the right-click pattern menu on the track view, checking
 * the model, the undo stack, the toasts and, for audio, the drawn waveform and the engine's node.
 * A typical test builds tracks and patterns, selects their items, picks a menu entry by its
 * visible text and confirms a dialog or answers a fake one. Clipboard calls act on tracks or on
 * patterns depending on the focus type, so tests set it before calling them. Refused or unchanged
 * edits must leave the stack count as it was.
 */
#include <QGraphicsSceneDragDropEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QUrl>

#include "track_seams_fixture.h"
#include "../common/toast_watch.h"
#include "audio/node/raw_audio_node.h"
#include "models/service/create_module_service.h"
#include "view/dialog/op_edit_dialog.h"
#include "view/track/item/audio_pattern_item.h"
#include "view/undo/command/track/track_changed_cmd.h"

namespace quorvel::test {
namespace {

// The clipboard handlers and the pattern menu on the real track view.
class PatternMenuTest : public TrackSeamsTest {
protected:
    // Counts the fully opaque pixels of one column; half-transparent edges are left out. The
    // column must lie inside the image.
    static int RowsSet(const QImage& image, int column) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            rows += qAlpha(image.pixel(column, y)) == 255 ? 1 : 0;
        }
        return rows;
    }
    // The menu a right click on a pattern's item opens, left open for the test.
    QMenu* OpenMenuOn(const std::shared_ptr<Pattern>& pattern) {
        BasePatternItem* item = state->FindPatternItem(pattern);
        // The item's centre goes from item to scene to view coordinates, as the click is sent to
        // the viewport. The pattern must already have an item.
        const QPoint at = widget->mapFromScene(item->mapToScene(item->boundingRect().center()));
        QTest::mouseClick(viewport(), Qt::RightButton, Qt::NoModifier, at);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(top);
            // The menu has no parent, so it is searched among the top-level widgets and not under
            // `widget`. Closed menus are skipped by the visibility test, so close one before
            // opening the next. Null means that no menu opened.
            if (menu != nullptr && menu->isVisible() && menu->parent() == nullptr) {
                return menu;
            }
        }
        return nullptr;
    }
    static QStringList Entries(const QMenu* menu) {
        QStringList entries;
        for (QAction* action : menu->actions()) {
            // Separators become "-", so one list comparison checks the grouping along with the
            // texts and their order.
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return entries;
    }
    static QAction* Entry(const QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    // Picks by exact text, so a wrong label fails here as well. A failed assert only leaves this
    // helper; the calling test goes on.
    void Choose(const std::shared_ptr<Pattern>& pattern, const QString& text) {
        QMenu* menu = OpenMenuOn(pattern);
        ASSERT_NE(menu, nullptr);
        QAction* action = Entry(menu, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        // The menu is closed before the action runs, so it is out of the way of a dialog the
        // action opens and is not found again by the next `OpenMenuOn`.
        menu->close();
        action->trigger();
        QCoreApplication::processEvents();
    }
    void Select(std::initializer_list<std::shared_ptr<Pattern>> patterns) {
        scene()->clearSelection();
        for (const auto& pattern : patterns) {
            state->FindPatternItem(pattern)->setSelected(true);
        }
    }
    // Confirms the open name entry with a text.
    void ConfirmName(const QString& text) {
        auto* dialog = widget->findChild<OpEditDialog*>();
        ASSERT_NE(dialog, nullptr);
        // Sets the text in one go, past the key handling, so leading spaces and an empty text
        // arrive exactly as given.
        dialog->content_line_edit()->setPlainText(text);
        dialog->confirm_bt()->click();
        QCoreApplication::processEvents();
    }
};

// --- Tracks ---

TEST_F(PatternMenuTest, DeletingTracksIsOneStepFromTheLastRowUp) {
    for (int i = 0; i < 5; ++i) {
        NewAudioTrack();
    }
    const QList<std::shared_ptr<Track>> before = work->tracks();
    state->selected_track_indexes() = {1, 3};
    clipboard()->set_focus_type(kClipTracks);
    clipboard()->Delete();

    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("删除轨道"));
    const QUndoCommand* step = stack()->command(0);
    ASSERT_EQ(step->childCount(), 2);
    // Rows go from the highest index down, because removing row 1 first would shift the old row 3
    // to 2. Undo runs the children in reverse: row 1 returns first, then row 3, and each index
    // fits again.
    EXPECT_EQ(static_cast<const TrackChangedCmd*>(step->child(0))->index(), 3);
    EXPECT_EQ(static_cast<const TrackChangedCmd*>(step->child(1))->index(), 1);
    EXPECT_EQ(work->tracks(), (QList<std::shared_ptr<Track>>{before[0], before[2], before[4]}));
    EXPECT_TRUE(state->selected_track_indexes().isEmpty());

    Undo();
    EXPECT_EQ(work->tracks(), before);
}

TEST_F(PatternMenuTest, TrackCloneKeepsTheClipboardAndSelectAllSignalsOnce) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    clipboard()->CopyPatterns({pattern});
    state->selected_track_indexes() = {0};
    clipboard()->set_focus_type(kClipTracks);
    // A clone of a track must not pass through the clipboard: the pattern copied above is still
    // its content afterwards.
    clipboard()->Clone();
    EXPECT_EQ(work->track_count(), 2);
    EXPECT_EQ(clipboard()->content_type(), kClipPatterns);

    NewAudioTrack();
    QSignalSpy changed(state.get(), &TrackState::SnSelectedTrackIndexChanged);
    clipboard()->SelectAll();
    EXPECT_EQ(state->selected_track_indexes(), (QList<int>{0, 1, 2}));
    // Three rows become selected with one signal, not one per row; clearing them adds exactly one
    // more.
    EXPECT_EQ(changed.count(), 1);
    clipboard()->DeSelect();
    EXPECT_TRUE(state->selected_track_indexes().isEmpty());
    EXPECT_EQ(changed.count(), 2);
}

// --- Patterns ---

TEST_F(PatternMenuTest, PatternCutSelectAllAndRefusedSplit) {
    const auto track = NewSingTrack();
    const auto first = AddSingPattern(track, 0, 1920);
    const auto second = AddSingPattern(track, 3840, 1920);
    clipboard()->set_focus_type(kClipPatterns);
    clipboard()->SelectAll();
    EXPECT_EQ(state->SelectedPatternItems().size(), 2);

    // Within a quarter note of the end: nothing to split.
    Select({first});
    // 1920 - 1600 leaves 320 ticks to the end, less than the 480 of a quarter note.
    control->SetPlayPosition(work->TickToTime(1600), true);
    clipboard()->Split();
    EXPECT_EQ(LastToast(), QStringLiteral("操作失败，无经过时间轴分片"));
    EXPECT_EQ(toasts.last().first, kToastError);
    EXPECT_EQ(stack()->count(), 0);

    Select({first, second});
    clipboard()->Cut();
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("删除分片"));
    EXPECT_EQ(track->pattern_count(), 0);
    // The undo restores the track only. The clipboard keeps the two patterns that the cut put
    // there, so they can still be pasted.
    Undo();
    EXPECT_EQ(track->pattern_count(), 2);
    EXPECT_EQ(clipboard()->content_type(), kClipPatterns);
    // `std::get` throws when the content holds another type, so this relies on the content type
    // checked just before.
    EXPECT_EQ(std::get<QList<std::shared_ptr<Pattern>>>(clipboard()->content()).size(), 2);
}

TEST_F(PatternMenuTest, MenuOffersToolsAndShiftForOneAudioPatternOnly) {
    const auto audio = NewAudioTrack();
    const auto clip = AddAudioPattern(audio, 0, 2.0);
    const auto other = AddAudioPattern(audio, 3840, 2.0);
    const auto sing = AddSingPattern(NewSingTrack(), 0, 1920);
    // The part that every pattern menu shares, in order. The audio menu puts the tools in front
    // and the pitch shift at the end.
    const QStringList common{QStringLiteral("剪切"), QStringLiteral("复制"),   QStringLiteral("粘贴"),
                             QStringLiteral("克隆"), QStringLiteral("删除"),   QStringLiteral("分割"),
                             QStringLiteral("-"),    QStringLiteral("静音"),   QStringLiteral("重命名"),
                             QStringLiteral("-")};

    QMenu* menu = OpenMenuOn(clip);
    ASSERT_NE(menu, nullptr);
    const QStringList audio_entries =
        QStringList{QStringLiteral("工具"), QStringLiteral("-")} + common + QStringList{QStringLiteral("升降调")};
    EXPECT_EQ(Entries(menu), audio_entries);
    EXPECT_EQ(Entries(Entry(menu, QStringLiteral("工具"))->menu()),
              (QStringList{QStringLiteral("人声伴奏分离"), QStringLiteral("手动测速"), QStringLiteral("人声转midi")}));
    const QMenu* tools = Entry(menu, QStringLiteral("工具"))->menu();
    EXPECT_TRUE(Entry(tools, QStringLiteral("人声转midi"))->isEnabled());
    QSignalSpy split(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnAddWaveSplitTask);
    Entry(Entry(menu, QStringLiteral("工具"))->menu(), QStringLiteral("人声伴奏分离"))->trigger();
    ASSERT_EQ(split.count(), 1);
    EXPECT_EQ(split.first().at(1).toString(), QStringLiteral("a"));
    menu->close();

    menu = OpenMenuOn(sing);
    // Without the tools entry the menu still begins with its separator, hence the single "-"
    // before the common part.
    EXPECT_EQ(Entries(menu), QStringList(QStringLiteral("-")) + common);
    menu->close();

    Select({clip, other});
    // Right-clicking one of two selected clips keeps both selected. Tools and pitch shift work on
    // a single clip, so they are missing although both are audio.
    menu = OpenMenuOn(other);
    EXPECT_EQ(Entries(menu), QStringList(QStringLiteral("-")) + common);
    // Nothing has been copied yet, so paste is disabled; it becomes available once the clipboard
    // holds a pattern below.
    EXPECT_FALSE(Entry(menu, QStringLiteral("粘贴"))->isEnabled());
    menu->close();

    clipboard()->CopyPatterns({clip});
    menu = OpenMenuOn(other);
    EXPECT_TRUE(Entry(menu, QStringLiteral("粘贴"))->isEnabled());
    menu->close();
}

TEST_F(PatternMenuTest, MuteUnmutesAMixedSelectionInOneStep) {
    const auto track = NewSingTrack();
    const auto muted = AddSingPattern(track, 0, 1920);
    const auto audible = AddSingPattern(track, 3840, 1920);
    muted->set_is_mute(true);
    Select({muted, audible});
    // The clicked pattern is audible, yet the entry reads as unmute because another selected
    // pattern is muted. The label follows the whole selection, and the action gives both the same
    // state in one step.
    Choose(audible, QStringLiteral("解除静音"));
    EXPECT_FALSE(muted->is_mute());
    EXPECT_FALSE(audible->is_mute());
    ASSERT_EQ(stack()->count(), 1);

    Choose(audible, QStringLiteral("静音"));
    EXPECT_TRUE(muted->is_mute());
    EXPECT_TRUE(audible->is_mute());
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(PatternMenuTest, RenameSimplifiesCutsAndSharesTheName) {
    const auto track = NewSingTrack();
    const auto first = AddSingPattern(track, 0, 1920);
    const auto second = AddSingPattern(track, 3840, 1920);
    Select({first});
    Choose(first, QStringLiteral("重命名"));
    ConfirmName(QStringLiteral("  ") + QString(30, QLatin1Char('a')) + QStringLiteral("   ") +
                QString(30, QLatin1Char('b')));
    // Simplifying drops the outer spaces and joins the inner ones into one, which leaves 30 + 1 +
    // 30 = 61 characters. The cut to 50 then keeps 30 a's, the space and 19 b's; cutting first
    // would give a different name.
    EXPECT_EQ(first->name(), QString(30, QLatin1Char('a')) + QLatin1Char(' ') + QString(19, QLatin1Char('b')));
    ASSERT_EQ(stack()->count(), 1);

    Select({first, second});
    Choose(second, QStringLiteral("重命名"));
    ConfirmName(QStringLiteral("副歌"));
    EXPECT_EQ(first->name(), QStringLiteral("副歌"));
    EXPECT_EQ(second->name(), QStringLiteral("副歌"));
    EXPECT_EQ(stack()->count(), 2);

    Choose(second, QStringLiteral("重命名"));
    // An empty entry is refused with a toast, and both patterns keep the shared name.
    ConfirmName(QString());
    EXPECT_EQ(LastToast(), QStringLiteral("输入为空"));
    EXPECT_EQ(toasts.last().first, kToastError);
    EXPECT_EQ(stack()->count(), 2);
}

// A rename that leaves the name shown as it was is no undo step: spaces on an
// unnamed pattern still read 未命名, and a name typed again with spaces around it
// is the same name.
TEST_F(PatternMenuTest, RenameToTheShownNameIsNoStep) {
    const auto track = NewSingTrack();
    const auto unnamed = AddSingPattern(track, 0, 1920);
    const auto named = AddSingPattern(track, 3840, 1920);
    named->set_name(QStringLiteral("主歌"));
    const struct {
        std::shared_ptr<SingPattern> pattern;
        const char* typed;
        const char* shown;
    } renames[] = {
        {unnamed, "   ", "未命名"},
        {unnamed, " 未命名 ", "未命名"},
        {named, "  主歌 ", "主歌"},
    };
    for (const auto& rename : renames) {
        // Taken anew for each case, so an unwanted step is reported for the rename that caused it.
        const int steps = stack()->count();
        Select({rename.pattern});
        Choose(rename.pattern, QStringLiteral("重命名"));
        ConfirmName(QString::fromUtf8(rename.typed));
        EXPECT_EQ(rename.pattern->name(), QString::fromUtf8(rename.shown)) << rename.typed;
        EXPECT_EQ(stack()->count(), steps) << rename.typed;
    }
}

// Return in the name entry confirms what was typed, simplified, rather than
// breaking the line.
TEST_F(PatternMenuTest, ReturnConfirmsTheTypedNameSimplified) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    Select({pattern});
    Choose(pattern, QStringLiteral("重命名"));
    // A `QPointer` turns null when its object is destroyed, which lets the test see that Return
    // really closed and deleted the dialog.
    QPointer<OpEditDialog> dialog = widget->findChild<OpEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->content_line_edit(), QStringLiteral(" verse \t  one "));
    QTest::keyClick(dialog->content_line_edit(), Qt::Key_Return);
    // Objects given to `deleteLater` are destroyed by a running event loop, which a test body
    // lacks, so the pending deletions are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(pattern->name(), QStringLiteral("verse one"));
    EXPECT_EQ(stack()->count(), 1);
}

// Every refusal of the track view shows with the failure level, whichever way
// it reaches the toast.
TEST_F(PatternMenuTest, RefusalsShowWithTheFailureLevel) {
    // Toasts raised through the seam are passed on to the `QvToast` singleton, so refusals that
    // use the seam and those that call it directly end in the same place.
    DialogSeams::Get().toast = [](int level, const QString& text) { Singleton<QvToast>::Instance()->Show(level, text); };
    ToastWatch watch;
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    const struct {
        const char* text;
        std::function<void()> trigger;
    } refusals[] = {
        {"操作失败，无经过时间轴分片",
         [&] {
             Select({pattern});
             clipboard()->set_focus_type(kClipPatterns);
             // The split point is again 320 ticks from the end, too close to be accepted.
             control->SetPlayPosition(work->TickToTime(1600), true);
             clipboard()->Split();
         }},
        {"输入为空",
         [&] {
             Select({pattern});
             Choose(pattern, QStringLiteral("重命名"));
             ConfirmName(QString());
         }},
        {"达到轨道上限，无法继续添加",
         [&] {
             // Tracks are added straight to the model up to the limit of 30, which leaves the undo
             // stack empty for the check at the end. The next case needs this full list, so the
             // order of the table matters.
             while (work->track_count() < 30) {
                 work->AddTrack(std::make_shared<AudioTrack>());
             }
             state->AddNewSingTrack();
         }},
        // With every track row taken, a pasted track has nowhere to go.
        {"粘贴失败，超出最大轨道数量或类型不兼容",
         [&] {
             clipboard()->CopyTracks({track});
             clipboard()->set_focus_type(kClipTracks);
             clipboard()->Paste();
         }},
    };
    // The cases run in order on one shared state, and each is looked up by its own text, so an
    // earlier toast cannot stand in for a later one.
    for (const auto& refusal : refusals) {
        refusal.trigger();
        EXPECT_EQ(watch.LevelOf(QString::fromUtf8(refusal.text)), kToastError) << refusal.text;
    }
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(PatternMenuTest, PitchShiftPushesOnlyChanges) {
    std::function<void(int)> changed;
    // Starts at a value the clip does not have, so the 0 expected below proves that the dialog was
    // offered the clip's own shift.
    float offered = 99.0f;
    DialogSeams::Get().open_rising_falling_tone = [&](QWidget*, float current, std::function<void(int)> answer) {
        offered = current;
        // The callback is kept so that the test can report several values as if one dialog stayed
        // open.
        changed = std::move(answer);
    };
    const auto clip = AddAudioPattern(NewAudioTrack(), 0, 2.0);
    Choose(clip, QStringLiteral("升降调"));
    // Calling an empty `std::function` throws, so the test stops here if the menu did not open the
    // dialog.
    ASSERT_TRUE(changed);
    EXPECT_EQ(offered, 0.0f);
    // A value equal to the clip's present shift adds no step: 0 at the start, and the second -2
    // below. Only -2 and 3 count, so two undos lead back to 0.
    changed(0);
    EXPECT_EQ(stack()->count(), 0);
    changed(-2);
    changed(-2);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("对音频分片进行升降调"));
    EXPECT_EQ(clip->rising_falling_tone(), -2.0f);
    changed(3);
    EXPECT_EQ(stack()->count(), 2);
    Undo();
    Undo();
    EXPECT_EQ(clip->rising_falling_tone(), 0.0f);
}

// The road of a dropped file: the pattern on a new audio track plays the copy,
// the engine decodes it and the item draws its waveform; a shift from the menu
// and its undo reach the model and the engine alike.
TEST_F(PatternMenuTest, DroppedWavLoadsDrawsShiftsAndUndoes) {
    NewSingTrack();
    const QString wav = MakeTone(QStringLiteral("drop.wav"), 2.0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(wav)});
    // Row 1 lies below the only track, in row 0, so the drop has to create a track; tick 1920
    // becomes the pattern's position.
    const QPointF at = widget->mapToScene(PointAt(1920, 1));
    // A drop counts only after enter and move have been seen, so the three events are sent in the
    // order a real drag has. `mime` is not owned by the events and must outlive them.
    for (QEvent::Type type : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDragMove,
                              QEvent::GraphicsSceneDrop}) {
        QGraphicsSceneDragDropEvent event(type);
        event.setMimeData(&mime);
        event.setScenePos(at);
        event.setPossibleActions(Qt::CopyAction);
        event.setProposedAction(Qt::CopyAction);
        QCoreApplication::sendEvent(scene(), &event);
    }
    ASSERT_EQ(work->track_count(), 2);
    const auto track = std::dynamic_pointer_cast<AudioTrack>(work->GetTrack(1));
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->pattern_count(), 1);
    const auto clip = std::static_pointer_cast<AudioPattern>(track->GetPattern(0));
    EXPECT_EQ(clip->real_pos(), 1920);
    EXPECT_TRUE(clip->audio_file_path().contains(QStringLiteral("/work_audio/")));
    // Decoding goes on in the background, so the test runs events for up to 10 s until the
    // waveform is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clip->waveform_ready(); }, 10000));
    EXPECT_TRUE(clip->is_loaded());

    auto* item = static_cast<AudioPatternItem*>(state->FindPatternItem(clip));
    ASSERT_NE(item, nullptr);
    // Painting into an image calls the item's own paint code without needing the window to be
    // drawn.
    QImage picture(static_cast<int>(item->boundingRect().width()), 76, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
    }
    // The waveform image is read only after the item has painted, and more than 10 opaque rows in
    // a column means a real wave and not just a centre line.
    ASSERT_NE(item->waveform_image(), nullptr);
    EXPECT_GT(RowsSet(*item->waveform_image(), 50), 10);

    DialogSeams::Get().open_rising_falling_tone = [](QWidget*, float, std::function<void(int)> changed) {
        // Answers at once from within the menu action, so the shift is already in place when
        // `Choose` returns.
        changed(-2);
    };
    Select({clip});
    Choose(clip, QStringLiteral("升降调"));
    EXPECT_EQ(clip->rising_falling_tone(), -2.0f);
    // The track's head node plays its patterns.
    audio::RawAudioNode* node = nullptr;
    for (auto* graph_node : context->getGraph()->getNodes()) {
        // The track's id is the uid of its node in the engine's graph. The cast gives null for a
        // processor of another type, and the assert below catches that as well as a missing node.
        if (static_cast<int>(graph_node->nodeID.uid) == track->audio_track_id()) {
            node = dynamic_cast<audio::RawAudioNode*>(graph_node->getProcessor());
        }
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPatternPitch(clip->id.audio_pattern_id), -2.0f);

    Undo();
    EXPECT_EQ(clip->rising_falling_tone(), 0.0f);
    EXPECT_EQ(node->getPatternPitch(clip->id.audio_pattern_id), 0.0f);
}

// The halves of a split stereo clip, and a clone of it, draw both channels as
// the clip itself does: a copy's picture does not depend on how it was made.
TEST_F(PatternMenuTest, SplitsAndClonesOfAStereoClipDrawBothChannels) {
    const QString wav = folder.Path() + QStringLiteral("/two-sides.wav");
    QProcess sox;
    // Channels of unequal loudness: one lane drawn for both would show.
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
                                      QStringLiteral("4"), QStringLiteral("sine"), QStringLiteral("330"),
                                      QStringLiteral("sine"), QStringLiteral("550"), QStringLiteral("remix"),
                                      QStringLiteral("1v0.5"), QStringLiteral("2v0.25")});
    ASSERT_TRUE(sox.waitForFinished(10000));
    ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().constData();
    const auto track = NewAudioTrack();
    state->HandleAudioImport(wav, track, 0, false, 120.0f);
    ASSERT_EQ(track->pattern_count(), 1);
    const auto clip = std::static_pointer_cast<AudioPattern>(track->GetPattern(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clip->waveform_ready(); }, 10000));
    // One column of an item's waveform, as painted.
    const auto column_of = [](const std::shared_ptr<Pattern>& pattern, BasePatternItem* item) {
        QImage picture(static_cast<int>(item->boundingRect().width()), 76, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
        const auto& image = static_cast<AudioPatternItem*>(item)->waveform_image();
        QList<int> rows;
        // Without a waveform image the list stays empty. The assert on `whole` catches that for
        // the clip itself, and the comparison with it does so for the copies.
        for (int y = 0; image != nullptr && y < image->height(); ++y) {
            if (qAlpha(image->pixel(image->width() / 2, y)) == 255) {
                rows.append(y);
            }
        }
        EXPECT_EQ(std::static_pointer_cast<AudioPattern>(pattern)->waveform_count(), 2);
        return rows;
    };
    const QList<int> whole = column_of(clip, state->FindPatternItem(clip));
    ASSERT_FALSE(whole.isEmpty());

    Select({clip});
    clipboard()->set_focus_type(kClipPatterns);
    // 4 s at 120 bpm are 3840 ticks, so 1920 cuts the clip into equal halves. The second half is
    // then cloned, which makes three pieces.
    control->SetPlayPosition(work->TickToTime(1920), true);
    clipboard()->Split();
    ASSERT_EQ(track->pattern_count(), 2);
    Select({track->GetPattern(1)});
    clipboard()->Clone();
    ASSERT_EQ(track->pattern_count(), 3);
    for (int i = 0; i < track->pattern_count(); ++i) {
        const std::shared_ptr<Pattern> piece = track->GetPattern(i);
        // There is no wait before the copies are painted: both channels must be ready as soon as a
        // split or clone has made them.
        EXPECT_EQ(column_of(piece, state->FindPatternItem(piece)), whole) << "piece " << i;
    }
}

}  // namespace
}  // namespace quorvel::test
