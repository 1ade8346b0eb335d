#include <QCursor>
#include <QMenu>
#include <QSignalSpy>
#include <QWheelEvent>

#include "../../core/support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "track_area_fixture.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/graphics/base_scrollbar.h"
#include "view/track/control_area.h"
#include "view/track/control_area_height.h"
#include "view/track/singer_head_bg.h"
#include "view/track/singer_head_label.h"
#include "view/undo/command/track/track_changed_cmd.h"

namespace quorvel::test {
namespace {

using TrackListTest = TrackAreaTest;

// Notches of the wheel down at the middle of the track view.
void WheelDown(TrackWidget* view, int notches) {
    const QPoint at = view->viewport()->rect().center();
    for (int notch = 0; notch < notches; ++notch) {
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }
}

TEST_F(TrackListTest, DraggingAHeadMovesItsTrackByTheHalfItIsDroppedOn) {
    struct Case {
        int from;
        int onto;
        double frac;
        int to;  // -1: nothing pushed
    };
    const Case cases[] = {
        {0, 2, 0.75, 2}, {0, 2, 0.25, 1}, {2, 0, 0.25, 0}, {2, 0, 0.75, 1},
        {0, 1, 0.25, -1},  // the upper half of the next head: where it is
        {1, 1, 0.75, -1},  // its own head
    };
    OpenSingTracks(3);
    const QStringList start = TrackNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " onto " << c.onto << " at " << c.frac);
        stack()->clear();
        const auto moved = work->GetTrack(c.from);
        DragHead(c.from, c.onto, c.frac);
        EXPECT_EQ(list()->drop_row(), -1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Head(i)->avatar()->drop_hint(), 0);
        }
        if (c.to < 0) {
            EXPECT_EQ(stack()->count(), 0);
            continue;
        }
        EXPECT_EQ(StackTexts(), QStringList{QStringLiteral("修改歌手轨道位置")});
        EXPECT_EQ(work->IndexOfTrack(moved), c.to);
        EXPECT_EQ(HeadNames(), TrackNames());
        EXPECT_EQ(state()->selected_track_indexes(), QList<int>{c.to});
        EXPECT_TRUE(Head(c.to)->background()->IsSelected());
        Undo();
        EXPECT_EQ(TrackNames(), start);
        EXPECT_EQ(HeadNames(), start);
    }
}

// The platform's drag enters the title the pointer crosses and ends with the
// release on whatever lies under it once the rows have moved, so that title is
// never told it was left: it kept its hover look on its new row.
TEST_F(TrackListTest, AReorderDropLeavesNoHoverOnTheTitleItMovedAway) {
    OpenSingTracks(2);
    const QRect onto = RowRect(0);
    const QPoint at(onto.x() + 40, onto.y() + 12);
    FocusClearLineEdit* rested = Head(0)->title_edit();
    SingerHeadItem::SetDragRunner([&](QDrag* drag) {
        rested->setAttribute(Qt::WA_UnderMouse);
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), rested->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(rested, &enter);
        SendDrag(list()->viewport(), drag->mimeData(), at);
        QCursor::setPos(list()->viewport()->mapToGlobal(at));
        return Qt::MoveAction;
    });
    QTest::mousePress(Head(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QTest::mouseMove(Head(1), QPoint(40, 8));
    QTest::mouseRelease(Head(1), Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
    SingerHeadItem::SetDragRunner(nullptr);
    QCoreApplication::processEvents();

    ASSERT_EQ(TrackNames(), (QStringList{QStringLiteral("t1"), QStringLiteral("t0")}));
    ASSERT_EQ(Head(1)->title_edit(), rested);
    EXPECT_FALSE(rested->underMouse());
}

// Moving a track to another row, and undoing it, leaves the pattern being
// edited selected and open in the piano roll: the rows' items are made anew,
// and the roll was emptied with the old ones.
TEST_F(TrackListTest, AReorderKeepsTheSelectedPatternOpen) {
    for (int i = 0; i < 3; ++i) {
        AddSingTrack(QStringLiteral("singer"))->set_name(QStringLiteral("t%1").arg(i));
    }
    const auto edited = std::make_shared<SingPattern>(0, 1920);
    std::static_pointer_cast<SingTrack>(work->GetTrack(1))->AddPattern(edited);
    std::static_pointer_cast<SingTrack>(work->GetTrack(2))->AddPattern(std::make_shared<SingPattern>(0, 1920));
    for (const auto& track : work->tracks()) {
        bridge->AddTrack(track, true);
    }
    OpenWork();
    state()->SelectOnlyPatternItem(edited);
    QSignalSpy switched(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern);
    const auto only_edited_selected = [this, edited] {
        const QList<BasePatternItem*> items = state()->SelectedPatternItems();
        return items.size() == 1 && items.first()->pattern() == edited;
    };

    DragHead(0, 2, 0.75);
    ASSERT_EQ(TrackNames(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t0")}));
    EXPECT_TRUE(only_edited_selected());
    Undo();
    ASSERT_EQ(TrackNames(), (QStringList{QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_TRUE(only_edited_selected());
    for (const QList<QVariant>& call : switched) {
        EXPECT_TRUE(call.at(1).value<std::shared_ptr<SingPattern>>() == edited);
    }
}

// The selected rows name tracks: a track that an undo or redo puts back, takes
// away or moves above the selected one leaves that track selected, where the
// selection stayed on the row number and passed to another track.
TEST_F(TrackListTest, UndoAndRedoLeaveTheSelectionOnItsTrack) {
    OpenSingTracks(3);
    const auto t1 = work->GetTrack(1);
    const auto t2 = work->GetTrack(2);
    const auto selected = [this] {
        QList<std::shared_ptr<Track>> tracks;
        for (int row : state()->selected_track_indexes()) {
            tracks.append(work->GetTrack(row));
        }
        for (int i = 0; i < work->track_count(); ++i) {
            const SingerHeadItem* head = Head(i);
            if (head->background()->IsSelected() != tracks.contains(head->track())) {
                tracks.append(nullptr);  // a head that shows otherwise
            }
        }
        return tracks;
    };
    QTest::mouseClick(Head(0), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    state()->HandleTrackClipOperate(kClipTracks, kClipDelete);
    ASSERT_EQ(work->track_count(), 2);
    QTest::mouseClick(Head(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(selected(), QList<std::shared_ptr<Track>>{t2});

    Undo();  // the deleted track is back above
    EXPECT_EQ(selected(), QList<std::shared_ptr<Track>>{t2});
    Redo();  // and gone again
    EXPECT_EQ(selected(), QList<std::shared_ptr<Track>>{t2});
    Undo();
    QTest::mouseClick(Head(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    DragHead(0, 2, 0.75);  // t0 below t2: the dropped track is selected
    Undo();
    EXPECT_EQ(selected(), QList<std::shared_ptr<Track>>{work->GetTrack(0)});
    QTest::mouseClick(Head(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    Redo();  // t1 moves up a row
    EXPECT_EQ(selected(), QList<std::shared_ptr<Track>>{t1});
}

TEST_F(TrackListTest, ReorderDropsFromElsewhereAreIgnored) {
    OpenSingTracks(3);
    const QPoint onto(RowRect(2).x() + 8, RowRect(2).bottom() - 5);
    // No head of this column started it: a forged index, in or out of range.
    for (const QByteArray& index : {QByteArray("0"), QByteArray("7"), QByteArray("-1"), QByteArray("x")}) {
        std::unique_ptr<QMimeData> mime(Mime(SingerHeadItem::kTrackIndexMime, index));
        EXPECT_FALSE(SendDrag(list()->viewport(), mime.get(), onto));
    }
    // A head of this column naming a row that does not exist.
    SingerHeadItem::SetDragRunner([&](QDrag*) {
        std::unique_ptr<QMimeData> mime(Mime(SingerHeadItem::kTrackIndexMime, QByteArray("3")));
        SendDrag(list()->viewport(), mime.get(), onto);
        return Qt::MoveAction;
    });
    QTest::mousePress(Head(0), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QTest::mouseMove(Head(0), QPoint(40, 8));
    QTest::mouseRelease(Head(0), Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(list()->drop_row(), -1);
    // While playing a press selects but never starts a drag.
    control->SetPlayState(true);
    DragHead(0, 2, 0.75);
    control->SetPlayState(false);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(state()->selected_track_indexes(), QList<int>{0});
}

TEST_F(TrackListTest, RightClickMenuBelowTheLanesHeaderOffersNewTracksAndPaste) {
    OpenSingTracks(1);
    QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(200, 30));
    EXPECT_TRUE(OpenMenuEntries().isEmpty());
    const QPoint spare(200, list()->visualItemRect(list()->item(2)).center().y());
    QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, spare);
    QList<bool> enabled;
    const QStringList entries = OpenMenuEntries(&enabled);
    const bool has_rap = Singleton<SingerRegistry>::Instance()->HasRapSinger();
    QStringList expected{QStringLiteral("新建演唱轨"), QStringLiteral("新建音频轨")};
    if (has_rap) {
        expected << QStringLiteral("新建说唱轨");
    }
    expected << QStringLiteral("粘贴");
    EXPECT_EQ(entries, expected);
    EXPECT_FALSE(enabled.last());
    // With tracks copied the paste is offered; a rap singer brings the rap entry.
    Singleton<QvClipBoard>::Instance()->CopyTracks({work->GetTrack(0)});
    RegisterSinger(QStringLiteral("list-rapper"), QStringLiteral("R"), false, true);
    QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, spare);
    enabled.clear();
    EXPECT_EQ(OpenMenuEntries(&enabled), (QStringList{QStringLiteral("新建演唱轨"), QStringLiteral("新建音频轨"),
                                                      QStringLiteral("新建说唱轨"), QStringLiteral("粘贴")}));
    EXPECT_TRUE(enabled.last());
    // A press on empty space clears the track selection.
    state()->selected_track_indexes() = {0};
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, spare);
    EXPECT_TRUE(state()->selected_track_indexes().isEmpty());
}

TEST_F(TrackListTest, WheelScrollsViewAndColumnTogetherAndFocusSetsClipboardFocus) {
    window->resize(1400, 400);
    OpenSingTracks(12);
    QCoreApplication::processEvents();
    QScrollBar* view_bar = area->track_widget()->verticalScrollBar();
    ASSERT_GT(view_bar->maximum(), 0);
    const QPoint at = list()->viewport()->rect().center();
    QWheelEvent wheel(at, list()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list()->viewport(), &wheel);
    EXPECT_GT(view_bar->value(), 0);
    EXPECT_EQ(list()->verticalScrollBar()->value(), view_bar->value());

    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    list()->setFocus();
    EXPECT_EQ(clipboard->focus_type(), kClipTracks);
    area->track_widget()->setFocus();
    EXPECT_NE(clipboard->focus_type(), kClipTracks);
    list()->setFocus();
    list()->clearFocus();
    EXPECT_EQ(clipboard->focus_type(), kClipNone);
}

// A menu opened over the window (the Edit menu, a head's menu) acts on the
// tracks: while it shows, the clipboard still routes to the header list.
TEST_F(TrackListTest, AMenuOpenedOverTheListKeepsTheTracksInCharge) {
    OpenSingTracks(2);
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    list()->setFocus();
    ASSERT_EQ(clipboard->focus_type(), kClipTracks);
    QMenu menu(window.get());
    menu.addAction(QStringLiteral("x"));
    menu.popup(list()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(clipboard->focus_type(), kClipTracks);
    menu.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(clipboard->focus_type(), kClipTracks);
}

// Tracks added one by one past the bottom of a short view: the wheel reaches the
// last one, whose head then shows on screen beside its row.
// A fill places its rows once at its end; every row widget, kept or new, must
// stand on its row before the event loop's layout turns (heads keep their own
// fixed width, so the corner is what tells).
TEST_F(TrackListTest, AFillLeavesEveryRowWidgetOnItsRow) {
    OpenSingTracks(2);
    AddSingTrack(QStringLiteral("singer"));
    AddSingTrack(QStringLiteral("singer"));
    list()->SyncTracks();
    ASSERT_EQ(list()->count(), 6);
    // Read before any row's rectangle: asking for one lays the list out, which
    // would place the widgets itself.
    QList<QPoint> placed;
    for (int row = 0; row < list()->count(); ++row) {
        placed << list()->itemWidget(list()->item(row))->geometry().topLeft();
    }
    for (int row = 0; row < list()->count(); ++row) {
        EXPECT_EQ(placed[row], list()->visualItemRect(list()->item(row)).topLeft()) << row;
    }
}

TEST_F(TrackListTest, TracksAddedBeyondTheViewAreReachedByTheWheel) {
    window->resize(1400, 400);
    OpenSingTracks(1);
    for (int i = 0; i < 4; ++i) {
        emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(false, QString());
    }
    ASSERT_EQ(work->track_count(), 5);
    QCoreApplication::processEvents();
    TrackWidget* view = area->track_widget();
    EXPECT_TRUE(view->ver_scrollbar()->isVisible());
    WheelDown(view, 8);
    QCoreApplication::processEvents();

    const double row_height = static_cast<int>(state()->y_axis()->UnitPixels());
    const QRectF last_row(0, 4 * row_height + state()->y_axis()->offset_y(), 1, row_height);
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_GE(last_row.top(), shown.top());
    EXPECT_LE(last_row.bottom(), shown.bottom());
    ASSERT_TRUE(list()->viewport()->rect().contains(RowRect(4)));
    // The window, as it is drawn, shows the head just as the head draws itself.
    SingerHeadItem* head = Head(4);
    const QRect in_window(head->mapTo(window.get(), QPoint(0, 0)), head->size());
    EXPECT_EQ(window->grab(in_window).toImage().convertToFormat(QImage::Format_RGB32),
              head->grab().toImage().convertToFormat(QImage::Format_RGB32));

    // Undone, the tracks take their rows with them.
    for (int i = 0; i < 4; ++i) {
        Undo();
    }
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view->ver_scrollbar()->isVisible());
}

// The vertical bar shows while the rows are taller than the bar. A track added or
// undone can change that without changing the native bar's range (the rows still
// fit the viewport, which the bars lie over): the bar must follow all the same.
// The window's heights step through one row so that some add lands there.
TEST_F(TrackListTest, TheVerticalBarFollowsEachAddedAndUndoneTrack) {
    OpenSingTracks(1);
    TrackWidget* view = area->track_widget();
    const BaseScrollbar* bar = view->ver_scrollbar();
    const auto expect_bar_follows = [&](int height, int tracks) {
        QCoreApplication::processEvents();
        EXPECT_EQ(!bar->isHidden(), view->sceneRect().height() > bar->height())
            << "window height " << height << ", " << tracks << " tracks";
    };
    const int row = static_cast<int>(TrackWidget::kRowBase);
    for (int height = 360; height < 360 + row; height += 8) {
        window->resize(1400, height);
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i) {
            emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(false, QString());
            expect_bar_follows(height, work->track_count());
        }
        for (int i = 0; i < 3; ++i) {
            Undo();
            expect_bar_follows(height, work->track_count());
        }
    }
}

// Each track the menu adds is scrolled to, its whole row above the horizontal
// bar that lies over the view's bottom.
TEST_F(TrackListTest, ANewTrackIsScrolledIntoViewAboveTheHorizontalBar) {
    window->resize(1400, 400);
    OpenSingTracks(1);
    QCoreApplication::processEvents();
    TrackWidget* view = area->track_widget();
    const BaseScrollbar* bar = view->hor_scrollbar();
    for (int i = 0; i < 5; ++i) {
        if (i % 2 == 0) {
            emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(false, QString());
        } else {
            emit Singleton<TrackModuleService>::Instance()->SnCreateNewAudioTrackByMenu();
        }
        QCoreApplication::processEvents();
        SCOPED_TRACE(work->track_count());
        const double row_height = state()->y_axis()->UnitPixels();
        const int last = work->track_count() - 1;
        const QRectF row(view->mapToScene(view->viewport()->rect().center()).x(),
                         last * row_height + state()->y_axis()->offset_y(), 1, row_height);
        const QRect shown = view->mapFromScene(row).boundingRect();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), bar->y() - view->viewport()->y());
    }
    EXPECT_TRUE(view->ver_scrollbar()->isVisible());
}

// A work of many tracks gets heads only on the rows in view; rows coming into
// view get theirs at once, on their rows, and every head shows its row's
// track through refills, deletions and scrolls.
// Rows of a column that makes heads as they come into view.
class LazyHeadsTest : public TrackListTest {
protected:
    int MadeHeads() const {
        return list()->viewport()->findChildren<SingerHeadItem*>(QString(), Qt::FindDirectChildrenOnly).size();
    }
    // Every row in view has its head, standing on its row, and shows the row's track.
    void ExpectRowsInViewShown(const char* step) const {
        const std::shared_ptr<Work> current = TrackState::CurrentWork();
        int in_view = 0;
        for (int i = 0; i < current->track_count(); ++i) {
            if (!RowRect(i).intersects(list()->viewport()->rect())) {
                continue;
            }
            ++in_view;
            auto* head = qobject_cast<SingerHeadItem*>(list()->itemWidget(list()->item(i + 1)));
            ASSERT_NE(head, nullptr) << step << " " << i;
            EXPECT_EQ(head->track(), current->GetTrack(i)) << step << " " << i;
            EXPECT_EQ(head->title_edit()->text(), current->GetTrack(i)->name()) << step << " " << i;
            EXPECT_EQ(head->geometry().topLeft(), RowRect(i).topLeft()) << step << " " << i;
            EXPECT_TRUE(head->isVisible()) << step << " " << i;
        }
        EXPECT_GT(in_view, 1) << step;
    }
};

TEST_F(LazyHeadsTest, HeadsAreMadeAsTheirRowsComeIntoView) {
    window->resize(1400, 400);
    OpenSingTracks(14);
    ExpectRowsInViewShown("opened");
    const int first_made = MadeHeads();
    EXPECT_LT(first_made, 10);

    // A deleted track pulls a row without a head into view, and its undo
    // pushes one back out.
    int last_in_view = 0;
    while (list()->viewport()->rect().intersects(RowRect(last_in_view + 1))) {
        ++last_in_view;
    }
    ASSERT_EQ(list()->itemWidget(list()->item(last_in_view + 2)), nullptr);
    Push([&] {
        auto* removal = new TrackChangedCmd(state(), work->GetTrack(0));
        removal->SetValues(true, 0);
        return removal;
    }());
    ExpectRowsInViewShown("deleted");
    Undo();
    QCoreApplication::processEvents();
    ExpectRowsInViewShown("undone");

    // Another work of as many tracks refills the rows, made or not.
    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    const int first_id = works->current_work_id();
    auto other = std::make_shared<Work>();
    other->AddTempo(0, 120.0f);
    other->AddBeat(0, 4, 4);
    for (int i = 0; i < 14; ++i) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("singer"));
        track->set_name(QStringLiteral("u%1").arg(i));
        other->AddTrack(track);
    }
    works->SetCurrentWork(works->NewTemporaryId(), other);
    list()->SyncTracks();
    QCoreApplication::processEvents();
    ExpectRowsInViewShown("refilled");
    const int refilled_made = MadeHeads();

    // The wheel over the view brings the last rows in, with their heads.
    TrackWidget* view = area->track_widget();
    WheelDown(view, 30);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list()->viewport()->rect().intersects(RowRect(13)));
    ExpectRowsInViewShown("scrolled");
    EXPECT_GT(MadeHeads(), refilled_made);

    // A head asked for is made at once, wherever its row is.
    ASSERT_NE(Head(7), nullptr);
    EXPECT_EQ(Head(7)->track(), other->GetTrack(7));
    EXPECT_EQ(Head(7)->geometry().topLeft(), RowRect(7).topLeft());
    EXPECT_EQ(Head(14), nullptr);

    works->SetCurrentWork(first_id, work);
    list()->SyncTracks();
    QCoreApplication::processEvents();
    ExpectRowsInViewShown("back");
}

TEST_F(LazyHeadsTest, ClosingTheLanesGivesTheRowsItBringsIntoViewTheirHeads) {
    ScopedDataRoot data;
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    settings->CreateLocalProvider();
    settings->SetSetting("preferences", "preferences_control_area", false);
    window->resize(1400, 400);
    OpenSingTracks(0);
    QPushButton* toggle = area->singer_widget()->control_area_button();
    toggle->click();
    ASSERT_TRUE(WaitUntil([&] { return state()->y_axis()->offset_y() == ControlAreaHeight(true); }, 2000));
    OpenSingTracks(8);
    const int made_open = MadeHeads();
    ExpectRowsInViewShown("lanes open");
    toggle->click();
    ASSERT_TRUE(WaitUntil([&] { return state()->y_axis()->offset_y() == ControlAreaHeight(false); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_GT(MadeHeads(), made_open);
    ExpectRowsInViewShown("lanes closed");
    settings->SetSetting("preferences", "preferences_control_area", false);
    settings->SlRelease();
}

TEST_F(TrackListTest, OpeningTheLanesKeepsHeadsLevelWithTheirRowsAndIsRemembered) {
    ScopedDataRoot data;
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    settings->CreateLocalProvider();
    settings->SetSetting("preferences", "preferences_control_area", false);
    OpenSingTracks(2);
    QPushButton* toggle = area->singer_widget()->control_area_button();
    bool stored_before_lanes_heard = false;
    QObject::connect(state(), &TrackState::SnOpenControlArea, [&](bool open) {
        stored_before_lanes_heard = settings->GetBoolSetting("preferences", "preferences_control_area", !open) == open;
    });
    toggle->click();
    EXPECT_TRUE(stored_before_lanes_heard);
    ASSERT_TRUE(WaitUntil([&] { return state()->y_axis()->offset_y() == ControlAreaHeight(true); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->item(0)->sizeHint().height(), ControlAreaHeight(true));
    list()->doItemsLayout();
    const int head_y = list()->visualItemRect(list()->item(1)).top();
    const QPoint row0 = area->track_widget()->mapFromScene(QPointF(0, state()->y_axis()->offset_y()));
    EXPECT_EQ(head_y, row0.y());
    // Lanes first opened after the fill look as lanes the fill built open.
    const QImage opened = list()->control_area()->grab().toImage();
    list()->SyncTracks();
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->control_area()->grab().toImage(), opened);

    // The guide's forced opening clicks only a closed toggle.
    QSignalSpy opens(state(), &TrackState::SnOpenControlArea);
    emit Singleton<TrackModuleService>::Instance()->SnForceOpenControlArea();
    EXPECT_EQ(opens.count(), 0);
    toggle->click();
    emit Singleton<TrackModuleService>::Instance()->SnForceOpenControlArea();
    EXPECT_EQ(opens.count(), 2);
    EXPECT_TRUE(toggle->isChecked());
    // The next column starts in the stored state.
    TrackSingerWidget next(state());
    EXPECT_TRUE(next.control_area_button()->isChecked());
    settings->SetSetting("preferences", "preferences_control_area", false);
    settings->SlRelease();
}

}  // namespace
}  // namespace quorvel::test
