#include "track_area_fixture.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/track/item/base_pattern_item.h"

namespace quorvel::test {
namespace {

using TrackFrameRoadTest = TrackAreaTest;

// Over two tracks: add a singing track from the add menu, name it, solo it, drop
// a singer on it, drag its head above the first, undo twice. Work, scene rows
// and heads agree on the order after every step.
TEST_F(TrackFrameRoadTest, AddNameSoloReplaceSingerMoveAndUndo) {
    RegisterSinger(QStringLiteral("road-first"), QStringLiteral("Road"), true, false);
    RegisterSinger(QStringLiteral("road-second"), QStringLiteral("Lane"), true, false);
    OpenSingTracks(2);
    auto agree = [this] {
        EXPECT_EQ(HeadNames(), TrackNames());
        // Each head stands on its own row at once, not only after the next layout.
        for (int i = 0; i < work->track_count(); ++i) {
            EXPECT_EQ(Head(i)->geometry().top(), RowRect(i).top()) << i;
        }
        // Heads taken off their rows go later, hidden meanwhile.
        int shown = 0;
        for (auto* head : list()->viewport()->findChildren<SingerHeadItem*>(QString(), Qt::FindDirectChildrenOnly)) {
            shown += head->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, work->track_count());
        for (int i = 0; i < work->track_count(); ++i) {
            const auto holder = std::dynamic_pointer_cast<PatternTrack>(work->GetTrack(i));
            for (const auto& pattern : holder->patterns()) {
                const int row = static_cast<int>((state()->FindPatternItem(pattern)->pos().y() -
                                                  state()->y_axis()->offset_y()) /
                                                 static_cast<int>(state()->y_axis()->UnitPixels()));
                EXPECT_EQ(row, i) << TrackNames().join(',').toStdString();
            }
        }
    };

    area->singer_widget()->add_singer_button()->click();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* open = qobject_cast<QMenu*>(top); open != nullptr && open->isVisible()) {
                menu = open;
            }
        }
    }
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger();
    menu->close();
    ASSERT_EQ(work->track_count(), 3);
    const auto added = std::static_pointer_cast<SingTrack>(work->GetTrack(2));
    // The road's own singer, set as the track's first one.
    added->set_ai_singer_id(QStringLiteral("road-first"));
    agree();

    FocusClearLineEdit* name = Head(2)->title_edit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Road lead"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(added->name(), QStringLiteral("Road lead"));
    Head(2)->solo_btn()->click();
    ASSERT_TRUE(added->solo());
    for (int i : {0, 1}) {
        EXPECT_TRUE(PanoramaOf(work->GetTrack(i)->audio_track_id())->isMuted()) << i;
    }
    agree();

    std::unique_ptr<QMimeData> singer(Mime(SingerHeadItem::kSingerMime, QByteArray("road-second")));
    SendDrag(Head(2), singer.get(), QPoint(100, 30));
    EXPECT_EQ(added->ai_singer_id(), QStringLiteral("road-second"));
    EXPECT_EQ(added->name(), QStringLiteral("Lane lead"));
    agree();

    DragHead(2, 0, 0.25);
    EXPECT_EQ(work->GetTrack(0), added);
    EXPECT_TRUE(PanoramaOf(work->GetTrack(1)->audio_track_id())->isMuted());
    agree();

    Undo();
    Undo();
    EXPECT_EQ(work->GetTrack(2), added);
    EXPECT_EQ(added->name(), QStringLiteral("Road lead"));
    EXPECT_EQ(added->ai_singer_id(), QStringLiteral("road-first"));
    EXPECT_TRUE(added->solo());
    EXPECT_TRUE(Head(2)->solo_btn()->isChecked());
    EXPECT_TRUE(PanoramaOf(work->GetTrack(0)->audio_track_id())->isMuted());
    agree();
    QCoreApplication::processEvents();
    window->grab().save(QStringLiteral("/tmp/track_frame_road.png"));
}

}  // namespace
}  // namespace quorvel::test
