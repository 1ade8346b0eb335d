/*
 * Feeds the track scene synthetic drags, right clicks and double clicks and checks its drop
 * previews, menus and edits. Drag events go straight to the scene in scene coordinates through
 * SendDrag, with data built by FileDrag. Clicks go to the viewport at points from the fixture's
 * PointAt, and MenuAt turns the menu a click opened into a list of texts. The fixture's track
 * helpers clear the undo stack, so a step counted later comes from the gesture under test.
 */
#include <QGraphicsSceneDragDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include "track_view_fixture.h"
#include "models/service/create_module_service.h"

namespace quorvel::test {
namespace {

using TrackSceneTest = TrackViewTest;

// Sends a drag event of one kind at a scene point, as the view would.
void SendDrag(QGraphicsScene* scene, QEvent::Type type, QMimeData* mime, QPointF at) {
    // The event lives on the stack because sendEvent delivers it before returning. It does not own
    // the mime data, so the caller has to keep that alive through the call.
    QGraphicsSceneDragDropEvent event(type);
    event.setMimeData(mime);
    event.setScenePos(at);
    event.setPossibleActions(Qt::CopyAction);
    event.setProposedAction(Qt::CopyAction);
    QCoreApplication::sendEvent(scene, &event);
}

// Only the path is made up here; no file is written to disk. The caller owns the returned object
// and wraps it in a unique_ptr. The "type" and "bpm" properties are attached only for a non-empty
// type, so a plain file drag carries neither.
QMimeData* FileDrag(const QString& name, const QString& type = QString()) {
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/") + name)});
    if (!type.isEmpty()) {
        mime->setProperty("type", type);
        mime->setProperty("bpm", 96.0f);
    }
    return mime;
}

// Rows 0, 1 and 2 are an audio, a singing and a rap track, which is what the row numbers in the
// table refer to. Rows 9 and -2 lie below and above the tracks, and an audio file is accepted on
// both.
TEST_F(TrackSceneTest, DropPreviewFollowsTrackKindAndMaterial) {
    NewAudioTrack();
    NewSingTrack();
    NewSingTrack(true);
    struct Case {
        QString file;
        QString type;
        int row;
        int kind;
        QString text;
    };
    // The same .mid extension gives different texts depending on the "type" property: a "flow"
    // file is refused on the singing row and taken on the rap row. "A.MID" shows that the
    // extension is matched without regard to case.
    const QList<Case> cases{
        {QStringLiteral("a.mid"), QString(), 0, TrackScene::kDragMidi, QStringLiteral("该轨道不支持midi导入")},
        {QStringLiteral("A.MID"), QString(), 1, TrackScene::kDragMidi, QStringLiteral("导入midi")},
        {QStringLiteral("f.mid"), QStringLiteral("flow"), 1, TrackScene::kDragMidi,
         QStringLiteral("该轨道不支持节奏型导入")},
        {QStringLiteral("f.mid"), QStringLiteral("flow"), 2, TrackScene::kDragMidi, QStringLiteral("导入节奏型")},
        {QStringLiteral("b.wav"), QString(), 1, TrackScene::kDragAudio, QStringLiteral("该轨道不支持音频导入")},
        {QStringLiteral("b.wav"), QString(), 9, TrackScene::kDragAudio, QStringLiteral("导入音频")},
        {QStringLiteral("b.wav"), QString(), -2, TrackScene::kDragAudio, QStringLiteral("导入音频")},
        {QStringLiteral("p.qvp3"), QString(), 0, TrackScene::kDragWork, QString()},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMimeData> mime(FileDrag(c.file, c.type));
        // Rows are 76 units apart and 30 falls inside a row, so row 2 is entered at y = 182 and
        // row -2 at y = -122.
        SendDrag(scene(), QEvent::GraphicsSceneDragEnter, mime.get(), QPointF(500, c.row * 76 + 30));
        EXPECT_EQ(scene()->drag_kind(), c.kind) << c.file.toStdString();
        if (c.kind != TrackScene::kDragWork) {
            EXPECT_EQ(scene()->DropPreviewText(scene()->drop_row()), c.text) << c.file.toStdString() << c.row;
        }
        // Leaving ends this drag, so the next case starts with a fresh enter event.
        SendDrag(scene(), QEvent::GraphicsSceneDragLeave, mime.get(), QPointF());
    }

    // A beat material previews at tick 0 wherever the cursor is.
    std::unique_ptr<QMimeData> beat(FileDrag(QStringLiteral("beat.mp3"), QStringLiteral("beat")));
    SendDrag(scene(), QEvent::GraphicsSceneDragEnter, beat.get(), QPointF(800, 30));
    // The tick first follows the cursor, x = 800 giving 7680, and is 0 once the view has been
    // painted. The grab between the two checks does that painting, so their order matters.
    EXPECT_EQ(scene()->drop_tick(), 7680);
    const QImage picture = widget->grab().toImage();
    EXPECT_EQ(scene()->drop_tick(), 0);
    SendDrag(scene(), QEvent::GraphicsSceneDragLeave, beat.get(), QPointF());
    EXPECT_FALSE(picture.isNull());
}

// A project file is announced through a signal carrying its local path, whichever row it lands on
// here. The MIDI file is then dropped on the audio row, which does not take it, so neither an undo
// step nor a track may appear.
TEST_F(TrackSceneTest, WorkFileDropOpensItAndRefusedMidiDropChangesNothing) {
    NewAudioTrack();
    QSignalSpy opened(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnOpenDropWorks);
    std::unique_ptr<QMimeData> project(FileDrag(QStringLiteral("song.qvp3")));
    SendDrag(scene(), QEvent::GraphicsSceneDragEnter, project.get(), QPointF(100, 30));
    SendDrag(scene(), QEvent::GraphicsSceneDrop, project.get(), QPointF(100, 30));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/tmp/song.qvp3"));
    EXPECT_EQ(scene()->drag_kind(), TrackScene::kDragNone);

    std::unique_ptr<QMimeData> midi(FileDrag(QStringLiteral("a.mid")));
    SendDrag(scene(), QEvent::GraphicsSceneDragEnter, midi.get(), QPointF(100, 30));
    SendDrag(scene(), QEvent::GraphicsSceneDrop, midi.get(), QPointF(100, 30));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(work->track_count(), 1);
}

// The entries of the menu a right click opens at a point, or nothing.
QStringList MenuAt(QWidget* viewport, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The menu has to be open and visible when the click returns, since it is looked up among the
    // top-level widgets. It is closed after reading, so that a later call cannot collect its
    // entries again. Separators are listed as "-".
    QStringList entries;
    QTest::mouseClick(viewport, Qt::RightButton, modifiers, at);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (menu != nullptr && menu->isVisible()) {
            for (QAction* action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->close();
        }
    }
    QCoreApplication::processEvents();
    return entries;
}

// Row 0 is a singing track, row 1 an audio track and row 2 has no track, so the last one offers
// both imports. Tick 3000 stays empty throughout, also after the pattern over 0 .. 1920 is added.
TEST_F(TrackSceneTest, SpaceMenuOffersWhatTheRowTakes) {
    const auto sing = NewSingTrack();
    NewAudioTrack();
    EXPECT_EQ(MenuAt(viewport(), PointAt(3000, 0)),
              (QStringList{QStringLiteral("新建分片"), QStringLiteral("导入MIDI"), QStringLiteral("-"),
                           QStringLiteral("粘贴")}));
    EXPECT_EQ(MenuAt(viewport(), PointAt(3000, 1)),
              (QStringList{QStringLiteral("导入音频"), QStringLiteral("-"), QStringLiteral("粘贴")}));
    EXPECT_EQ(MenuAt(viewport(), PointAt(3000, 2)),
              (QStringList{QStringLiteral("导入MIDI"), QStringLiteral("导入音频"), QStringLiteral("-"),
                           QStringLiteral("粘贴")}));

    const auto pattern = AddSingPattern(sing, 0, 1920);
    // Ctrl keeps the selection through the press on empty space.
    state->FindPatternItem(pattern)->setSelected(true);
    // With a pattern still selected no menu opens on empty space. The selection is cleared before
    // the playback check, so that playback alone is what keeps the menu shut there.
    EXPECT_TRUE(MenuAt(viewport(), PointAt(3000, 0), Qt::ControlModifier).isEmpty());
    scene()->clearSelection();
    control->SetPlayState(true);
    EXPECT_TRUE(MenuAt(viewport(), PointAt(3000, 0)).isEmpty());
    control->SetPlayState(false);
}

// With snapping on, the click near tick 2000 creates the pattern at 1920.
TEST_F(TrackSceneTest, DoubleClickOnEmptySingingRowCreatesPatternAtSnappedTick) {
    const auto sing = NewSingTrack();
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(2000, 0));
    ASSERT_EQ(sing->pattern_count(), 1);
    EXPECT_EQ(sing->GetPattern(0)->real_pos(), 1920);
    // Row 1 is past the only track: the double click must not create a track there.
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(2000, 1));
    EXPECT_EQ(work->track_count(), 1);
}

}  // namespace
}  // namespace quorvel::test
