/*
 * A fixture that builds a TrackArea in its own window for each test and drives it with signals,
 * mouse events and drag events. A test puts tracks in the work, opens it through OpenSingTracks or
 * OpenWork, acts, then reads the outcome back from the work, the heads, the undo stack, an open
 * menu or the toast. The toast, the singer registry and the static hooks of SingerHeadItem outlive
 * a single test, so toasts and hooks are reset here while registered singers stay. The recording
 * imports turn calls into text, so a test can compare them as a list.
 */
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>

#include "../undo/undo_fixture.h"
#include "models/service/track_module_service.h"
#include "view/common/qv_toast.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/singer_head_item.h"
#include "view/track/track_area.h"
#include "view/track/track_imports.h"
#include "view/track/track_scene.h"
#include "view/track/track_singer_list.h"
#include "view/track/track_singer_widget.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_metadata.h"
#include "works/singer/singer_registry.h"

namespace quorvel::test {

// What the frame hands the imports, one line per call.
class RecordingImports : public TrackImports {
public:
    void ImportMidi(const QString& path, std::shared_ptr<SingTrack> track, int tick, bool is_material,
                    const QString& title) override {
        // The track pointer and the flag are written as 1 or 0: a material import at tick 0 with
        // no track reads "midi /m/flow.mid 0 0 1 F".
        calls << QStringLiteral("midi %1 %2 %3 %4 %5").arg(path).arg(track != nullptr).arg(tick).arg(is_material).arg(title);
    }
    void ImportAudio(const QString& path, std::shared_ptr<AudioTrack> track, int tick, bool is_material,
                     float material_bpm) override {
        // The tempo prints in its shortest form, so 96.5f ends the line with 96.5 and a whole
        // tempo with 120, without trailing zeros.
        calls << QStringLiteral("audio %1 %2 %3 %4 %5")
                     .arg(path)
                     .arg(track != nullptr)
                     .arg(tick)
                     .arg(is_material)
                     .arg(material_bpm);
    }
    // Keeps just the path and the two sizes; the buffers are never read, so null or short ones do
    // no harm here.
    void ImportVoiceToMidi(const QString& midi_path, const float*, int size, const float*, int consonant_size,
                           std::shared_ptr<AudioPattern>) override {
        calls << QStringLiteral("a2m %1 %2 %3").arg(midi_path).arg(size).arg(consonant_size);
    }
    QStringList calls;
};

// The track view frame as the editor window hosts it (InitView, then InitData),
// 1400 x 700 offscreen in a window of its own, over the facade on JACK and the
// undo presenter.
class TrackAreaTest : public UndoTest {
protected:
    void SetUp() override {
        // The base goes first because the next line already uses the control it sets up.
        UndoTest::SetUp();
        control->SetPlayPosition(0.0, true);
        // The toast is a singleton, so one raised by an earlier test could still be showing and be
        // read as this test's.
        CloseToasts();
        window = std::make_unique<QWidget>();
        window->resize(1400, 700);
        auto* layout = new QVBoxLayout(window.get());
        // The 40 pixels at the top shift the area down, so window coordinates and area coordinates
        // differ and a test can tell them apart.
        layout->setContentsMargins(0, 40, 0, 0);
        area = new TrackArea(window.get());
        area->InitView();
        area->InitData();
        layout->addWidget(area);
        window->show();
        // Lets the show and layout events run, so positions and sizes are settled before a test
        // maps points or reads rectangles.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Both hooks are static, and a runner set by DragHead captures the fixture, so neither may
        // stay behind for the next test.
        SingerHeadItem::SetDragRunner(nullptr);
        SingerHeadItem::SetColourChooser(nullptr);
        CloseToasts();
        window.reset();
        // Carries out pending deleteLater calls now, while the base's objects still exist for any
        // destructor that reaches them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UndoTest::TearDown();
    }

    TrackState* state() const { return area->state(); }
    TrackSingerList* list() const { return area->singer_widget()->list(); }
    SingerHeadItem* Head(int index) const { return list()->HeadAt(index); }
    // Where a track's head row lies in the list's viewport.
    QRect RowRect(int index) const { return list()->visualItemRect(list()->item(index + 1)); }
    // Opens the test's work in the frame as the work centre does.
    void OpenWork() {
        emit Singleton<UserWorkCenter>::Instance()->SnOpenWorkSuccessByWorkCenter(1, work, false);
        // Drops the steps made while setting up, so a test's undo count starts at 0.
        stack()->clear();
        QCoreApplication::processEvents();
    }
    // n singing tracks named t0, t1, ... opened in the frame.
    void OpenSingTracks(int n) {
        for (int i = 0; i < n; ++i) {
            AddSingTrack(QStringLiteral("singer"))->set_name(QStringLiteral("t%1").arg(i));
        }
        for (const auto& track : work->tracks()) {
            // Walks the whole work and not just the n new tracks, so tracks added before this call
            // are handed to the bridge as well.
            bridge->AddTrack(track, true);
        }
        OpenWork();
    }
    QStringList TrackNames() const {
        QStringList names;
        for (const auto& track : work->tracks()) {
            names << track->name();
        }
        return names;
    }
    QStringList HeadNames() const {
        QStringList names;
        // Goes by the work's track count, so a track without a head shows up as "-" in its place
        // instead of shortening the list.
        for (int i = 0; i < work->track_count(); ++i) {
            names << (Head(i) == nullptr ? QStringLiteral("-") : Head(i)->track()->name());
        }
        return names;
    }
    // A singer in the registry (which keeps it for the rest of the run).
    static std::shared_ptr<AISinger> RegisterSinger(const QString& id, const QString& name, bool sings, bool raps,
                                                    const QString& colour = QString()) {
        SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
        // A known id returns the singer as first registered; the name, flags and colour of this
        // call are then ignored, so tests wanting other values need another id.
        if (auto known = registry->FindSinger(id)) {
            return known;
        }
        auto singer = std::make_shared<AISinger>();
        singer->set_id(id);
        singer->set_name(name);
        singer->set_is_singing(sings);
        singer->set_is_rap(raps);
        auto metadata = std::make_shared<SingerMetadata>();
        metadata->set_code(colour);
        singer->set_metadata(metadata);
        registry->AppendSinger(singer);
        return singer;
    }
    static QMimeData* Mime(const char* format, const QByteArray& data) {
        // The object has no parent and belongs to the caller; SendDrag only lends it to the
        // events.
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(format), data);
        return mime;
    }
    // A drag of mime over a widget: enter, move and, when asked, drop at one point.
    static bool SendDrag(QWidget* target, QMimeData* mime, QPoint at, bool drop = true) {
        // Move and drop are sent even if the enter was refused. The result is the enter's
        // acceptance without a drop, and the drop's acceptance with one.
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!drop) {
            return enter.isAccepted();
        }
        QDropEvent event(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // A drag as the window delivers it: to the deepest widget under the point that
    // takes drops (the window itself when none does), in that widget's coordinates.
    static bool DragOntoWindowAt(QWidget* under, QMimeData* mime, QPoint at) {
        QWidget* window = under->window();
        const QPoint in_window = under->mapTo(window, at);
        // childAt gives null where no child covers the point; the loop then ends at once and the
        // window becomes the target.
        QWidget* target = window->childAt(in_window);
        while (target != nullptr && target != window && !target->acceptDrops()) {
            target = target->parentWidget();
        }
        if (target == nullptr) {
            target = window;
        }
        return SendDrag(target, mime, target->mapFrom(window, in_window));
    }
    // Drags head `from` with the mouse and drops it at a fraction of head `onto`'s height.
    void DragHead(int from, int onto, double frac) {
        QCoreApplication::processEvents();
        const QRect target = RowRect(onto);
        // The fraction picks the spot within the row: with a row 80 high, 0.25 lands 20 pixels
        // below its top and 0.75 lands 60 below.
        const QPoint at(target.x() + 8, target.y() + static_cast<int>(target.height() * frac));
        // Stands in for the drag's own blocking loop: the head's mime data goes straight to the
        // list's viewport at the point worked out beforehand. It must be set before the mouse
        // moves.
        SingerHeadItem::SetDragRunner([this, at](QDrag* drag) {
            SendDrag(list()->viewport(), drag->mimeData(), at);
            return Qt::MoveAction;
        });
        SingerHeadItem* head = Head(from);
        QTest::mousePress(head, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        // A move of 32 pixels, well over Qt's default drag distance of 10, so it counts as a drag
        // and not as a click.
        QTest::mouseMove(head, QPoint(40, 8));
        QTest::mouseRelease(head, Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
        SingerHeadItem::SetDragRunner(nullptr);
        QCoreApplication::processEvents();
    }
    // The entries of the pop-up menu that is open now, which is then closed.
    static QStringList OpenMenuEntries(QList<bool>* enabled = nullptr) {
        QStringList entries;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(top);
            if (menu != nullptr && menu->isVisible()) {
                for (QAction* action : menu->actions()) {
                    // Separators and untitled actions are skipped in both lists, so enabled
                    // matches entries index by index if the caller passes it in empty.
                    if (!action->isSeparator() && !action->text().isEmpty()) {
                        entries << action->text();
                        if (enabled != nullptr) {
                            enabled->append(action->isEnabled());
                        }
                    }
                }
                menu->close();
            }
        }
        return entries;
    }
    static QString ToastText() {
        QvToast* toast = Singleton<QvToast>::Instance();
        auto* label = toast->findChild<QLabel*>(QStringLiteral("content_text"));
        // An empty string means that no toast is showing or that its label was not found.
        return label == nullptr || !toast->IsShowing() ? QString() : label->text();
    }
    static void CloseToasts() {
        QvToast* toast = Singleton<QvToast>::Instance();
        auto* close = toast->findChild<QPushButton*>(QStringLiteral("close_bt"));
        // One click may reveal a further toast, hence the loop; the limit of 8 keeps a toast that
        // will not close from hanging the run.
        for (int i = 0; i < 8 && toast->IsShowing() && close != nullptr; ++i) {
            close->click();
        }
        toast->hide();
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }
    QStringList StackTexts() const {
        QStringList texts;
        // Oldest first, and undone steps are included, since the stack's count covers them until a
        // new push removes them.
        for (int i = 0; i < stack()->count(); ++i) {
            texts << stack()->command(i)->text();
        }
        return texts;
    }

    std::unique_ptr<QWidget> window;
    // Owned by window through Qt's parent link, so it dangles once TearDown has reset the window.
    TrackArea* area = nullptr;
};

}  // namespace quorvel::test
