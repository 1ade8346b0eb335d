// The piano roll's paint and note drags at the sizes a long song reaches, each
// against its anchor (the empty roll of the same length, the 16-note pattern)
// measured in the same run: the ratio is what to read on a loaded machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>
#include <QWheelEvent>

#include <algorithm>

#include "../support/frame_times.h"
#include "../support/offscreen_bench_main.h"
#include "../support/paint_watch.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/piano/sing_note_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

QApplication& App() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

std::shared_ptr<SingPattern> MakePattern(int real_pos, int count, int seed) {
    auto pattern = std::make_shared<SingPattern>(real_pos, count * 240 + 480);
    for (int i = 0; i < count; ++i) {
        auto note = std::make_shared<Note>(i * 240, 240, 48 + (i * 7 + seed) % 24);
        note->set_lyric(QStringLiteral("啦"));
        note->set_pronouncing(QStringLiteral("la"));
        note->set_validate_state(Note::kValid);
        pattern->AddNote(note);
    }
    return pattern;
}

// A 1920 x 1080 frame showing a pattern of `shown` notes (2,000 unless told),
// with 16,000 notes in eight other patterns on a second track underneath it.
// The anchors are empty rolls: no other patterns, and a shown pattern of
// `shown` notes left empty, so the work keeps the length it has with them.
// The pattern may remember a view of `ticks_in_view` ticks to open at.
struct Roll {
    explicit Roll(int shown = 2000, bool empty = false, int ticks_in_view = 0) {
        MakeWork(shown, empty, ticks_in_view);
        QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &stack,
                         &QUndoStack::push);
        area.resize(1920, 1080);
        area.InitView();
        area.InitData();
        area.show();
        QApplication::processEvents();
        area.SwitchPattern(track, pattern);
        QApplication::processEvents();
    }
    // Another work in the same frame, as the editor opens one: the roll
    // emptied, the work made current, its pattern shown.
    void Open(int shown, int ticks_in_view) {
        area.SwitchPattern(nullptr, nullptr);
        MakeWork(shown, false, ticks_in_view);
        area.SwitchPattern(track, pattern);
        QApplication::processEvents();
    }
    void MakeWork(int shown, bool empty, int ticks_in_view) {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(std::max(shown, 2000) * 240 + 4800);
        static int next_id = 9950;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
        track = std::make_shared<SingTrack>();
        track->set_color(QStringLiteral("#7C6CF2"));
        pattern = empty ? std::make_shared<SingPattern>(0, shown * 240 + 480) : MakePattern(0, shown, 0);
        if (ticks_in_view > 0) {
            pattern->SetVisibleArea(0, ticks_in_view, 50.0, 70.0);
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
        auto other = std::make_shared<SingTrack>();
        other->set_color(QStringLiteral("#55BEF0"));
        for (int p = 0; p < 8 && !empty; ++p) {
            other->AddPattern(MakePattern(p * 60000, 2000, p + 1));
        }
        work->AddTrack(other);
    }
    PianoWidget* view() { return area.piano_widget(); }

    // The application comes before the first widget member.
    QApplication& app = App();
    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    QUndoStack stack;
    PianoArea area;
};

// Frames of the anchor, each measured alone, before the subject's.
constexpr int kAnchorFrames = 40;

// Each of `count` frames (one a benchmark iteration when `state` is given),
// `prepare` outside the clock, then `step` (true once its frame was painted)
// on it; a frame never painted ends the run.
template <typename Prepare, typename Step>
bench::FrameTimes TimeFrames(benchmark::State* state, int count, Prepare&& prepare, Step&& step) {
    bench::FrameTimes frames;
    const auto frame = [&] {
        prepare();
        bool painted = false;
        frames.Add(bench::MillisecondsOf([&] { painted = step(); }));
        return painted;
    };
    if (state == nullptr) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
        return frames;
    }
    for (auto _ : *state) {
        if (!frame()) {
            state->SkipWithError("a frame was never painted");
            break;
        }
    }
    return frames;
}
template <typename Step>
bench::FrameTimes AnchorFrames(Step&& step) {
    return TimeFrames(nullptr, kAnchorFrames, [] {}, step);
}
template <typename Step>
bench::FrameTimes SubjectFrames(benchmark::State& state, Step&& step) {
    return TimeFrames(&state, 0, [] {}, step);
}

// A full repaint of the viewport, background cache dropped as on a scroll to
// new ground.
class FullRepaint {
public:
    FullRepaint(Roll& roll, double x_factor) : roll_(roll) {
        roll_.view()->x_axis()->set_scale_factor(x_factor);
        roll_.view()->ScrollTickToViewX(120000, 0);
        QApplication::processEvents();
        target_ = QImage(roll_.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Frame() {
        roll_.view()->resetCachedContent();
        QPainter painter(&target_);
        roll_.view()->viewport()->render(&painter);
        benchmark::DoNotOptimize(target_.bits());
    }

private:
    Roll& roll_;
    QImage target_;
};

// The full repaint of a roll against the same of the empty roll of its length,
// both at the same zoom.
void PaintAt(benchmark::State& state, double x_factor, int shown = 2000) {
    bench::FrameTimes anchor;
    {
        Roll empty(shown, true);
        FullRepaint frames(empty, x_factor);
        frames.Frame();
        for (int i = 0; i < kAnchorFrames; ++i) {
            anchor.Add(bench::MillisecondsOf([&] { frames.Frame(); }));
        }
    }
    Roll roll(shown);
    FullRepaint frames(roll, x_factor);
    frames.Frame();
    bench::FrameTimes subject;
    for (auto _ : state) {
        subject.Add(bench::MillisecondsOf([&] { frames.Frame(); }));
    }
    int by_scene = 0;
    for (const SingNoteItem* item : roll.area.controller()->items()) {
        by_scene += item->painted_by_scene() ? 1 : 0;
    }
    state.counters["painted_by_scene"] = by_scene;
    bench::ReportAgainstAnchor(state, subject, anchor);
}

void BM_PaintZoomedIn(benchmark::State& state) { PaintAt(state, 1.0); }
void BM_PaintFullyOut(benchmark::State& state) { PaintAt(state, 0.0001); }
// 16,000 notes in the shown pattern itself, each about a pixel wide.
void BM_PaintFullyOutSixteenThousandShown(benchmark::State& state) { PaintAt(state, 0.0001, 16000); }

// One Ctrl+wheel notch over the middle of the viewport, as the real editor
// receives it, until the viewport has painted it. Each notch starts from the
// zoom it is about (the way there painted, untimed), in and out in turn, so
// the zoom does not wander: in from the level, out from a notch above it back
// to the level.
class WheelZoom {
public:
    WheelZoom(Roll& roll, double x_factor) : roll_(roll), watch_(roll.view()->viewport()) {
        // The level an axis clamps the factor to (fully out for a tiny one).
        roll_.view()->x_axis()->set_scale_factor(x_factor);
        level_ = roll_.view()->x_axis()->scale_factor();
        ZoomTo(level_);
    }
    // False when the notch was never painted.
    bool Notch() {
        inwards_ = !inwards_;
        QWidget* port = roll_.view()->viewport();
        const QPointF at = QRectF(port->rect()).center();
        QWheelEvent event(at, port->mapToGlobal(at), QPoint(), QPoint(0, inwards_ ? kNotch : -kNotch), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &event);
        return watch_.UntilPainted();
    }
    // Back to where the next notch starts, outside the clock.
    void Prepare() { ZoomTo(inwards_ ? level_ / (1.0 - kZoomPerNotch) : level_); }

private:
    static constexpr int kNotch = 120;
    static constexpr double kZoomPerNotch = 0.2;

    void ZoomTo(double factor) {
        roll_.view()->x_axis()->set_scale_factor(factor);
        roll_.view()->ScrollTickToViewX(120000, 0);
        watch_.UntilPainted();
    }

    Roll& roll_;
    bench::PaintWatch watch_;
    double level_ = 1.0;
    bool inwards_ = false;
};

// Ctrl+wheel notches at a zoom in a roll of 16,000 shown and 16,000 other
// notes, each until painted, against the same in the empty roll of its length.
void ZoomNotchAt(benchmark::State& state, double x_factor) {
    bench::FrameTimes anchor;
    {
        Roll empty(16000, true);
        WheelZoom zoom(empty, x_factor);
        anchor = TimeFrames(nullptr, kAnchorFrames, [&] { zoom.Prepare(); }, [&] { return zoom.Notch(); });
    }
    Roll roll(16000);
    WheelZoom zoom(roll, x_factor);
    const bench::FrameTimes subject = TimeFrames(&state, 0, [&] { zoom.Prepare(); }, [&] { return zoom.Notch(); });
    bench::ReportAgainstAnchor(state, subject, anchor);
}

void BM_ZoomNotchSixteenThousandShownUntilPainted(benchmark::State& state) { ZoomNotchAt(state, 1.0); }
void BM_ZoomNotchFullyOutSixteenThousandShownUntilPainted(benchmark::State& state) { ZoomNotchAt(state, 0.0001); }

// Wheel notches over the middle of the viewport, as the real editor receives
// them, each until the viewport has painted it: down the roll to its end, then
// up to its top and so on, so each frame shows a place the one before did not.
class WheelScroll {
public:
    // At the zoom the roll has unless told one.
    explicit WheelScroll(Roll& roll, double x_factor = 0.0) : roll_(roll), watch_(roll.view()->viewport()) {
        if (x_factor > 0.0) {
            roll_.view()->x_axis()->set_scale_factor(x_factor);
        }
        roll_.view()->ScrollTickToViewX(120000, 0);
        roll_.view()->verticalScrollBar()->setValue(0);
        watch_.UntilPainted();
    }
    // False when the notch was never painted.
    bool Notch() {
        const QScrollBar* bar = roll_.view()->verticalScrollBar();
        if (bar->value() == (downwards_ ? bar->maximum() : bar->minimum())) {
            downwards_ = !downwards_;
        }
        QWidget* port = roll_.view()->viewport();
        const QPointF at = QRectF(port->rect()).center();
        QWheelEvent event(at, port->mapToGlobal(at), QPoint(), QPoint(0, downwards_ ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &event);
        return watch_.UntilPainted();
    }

private:
    Roll& roll_;
    bench::PaintWatch watch_;
    bool downwards_ = true;
};

// Fully zoomed out, 16,000 notes in the shown pattern, wheel notches each
// until painted, against the same in the empty roll of its length.
void BM_WheelScrollFullyOutSixteenThousandShownUntilPainted(benchmark::State& state) {
    bench::FrameTimes anchor;
    {
        Roll empty(16000, true);
        WheelScroll scroll(empty, 0.0001);
        anchor = AnchorFrames([&] { return scroll.Notch(); });
    }
    Roll roll(16000);
    WheelScroll scroll(roll, 0.0001);
    bench::ReportAgainstAnchor(state, SubjectFrames(state, [&] { return scroll.Notch(); }), anchor);
}

// Wheel notches each until painted in a work of 16,000 notes opened with a
// third of it in view, after a work shown fully zoomed out in the same roll,
// against the same in the work opened first.
void BM_WheelScrollAfterAWorkFullyOutUntilPainted(benchmark::State& state) {
    const int third = (16000 * 240 + 4800) / 3;
    bench::FrameTimes anchor;
    {
        Roll first(16000, false, third);
        WheelScroll scroll(first);
        anchor = AnchorFrames([&] { return scroll.Notch(); });
    }
    Roll roll;
    roll.view()->x_axis()->set_scale_factor(0.0001);
    QApplication::processEvents();
    roll.Open(16000, third);
    WheelScroll scroll(roll);
    const bench::FrameTimes subject = SubjectFrames(state, [&] { return scroll.Notch(); });
    state.counters["tree_index"] = roll.area.controller()->scene()->itemIndexMethod() == QGraphicsScene::BspTreeIndex;
    bench::ReportAgainstAnchor(state, subject, anchor);
}

// A press on the body of a shown note, then pointer motions over the
// viewport that drag it about, as the real editor receives them.
class NoteDrag {
public:
    NoteDrag(Roll& roll, int index) : roll_(roll), watch_(roll.view()->viewport()) {
        PianoWidget* view = roll_.view();
        const auto* item = static_cast<SingNoteItem*>(roll_.area.controller()->SortedNoteItems().at(index));
        press_ = view->mapFromScene(item->sceneBoundingRect().center());
        Send(QEvent::MouseButtonPress, press_, Qt::LeftButton, Qt::LeftButton);
        QApplication::processEvents();
    }
    ~NoteDrag() {
        Send(QEvent::MouseButtonRelease, press_, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // One motion, until the viewport has painted it; false when it never did.
    bool Step() {
        ++step_;
        const QPoint to = press_ + QPoint((step_ % 8) * 14, ((step_ % 3) - 1) * 19);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        return watch_.UntilPainted();
    }

private:
    void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* port = roll_.view()->viewport();
        QMouseEvent event(type, at, port->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }

    Roll& roll_;
    bench::PaintWatch watch_;
    QPoint press_;
    int step_ = 0;
};

// One note dragged at the opening zoom, each motion until painted, against the
// same drag in a pattern of 16 notes.
void BM_DragNoteOfSixteenThousandUntilPainted(benchmark::State& state) {
    bench::FrameTimes anchor;
    {
        Roll small(16);
        NoteDrag drag(small, 4);
        anchor = AnchorFrames([&] { return drag.Step(); });
    }
    Roll roll(16000);
    NoteDrag drag(roll, 4);
    bench::ReportAgainstAnchor(state, SubjectFrames(state, [&] { return drag.Step(); }), anchor);
}

// The first thousand notes selected and dragged through the scene, before any
// painting.
class GroupDrag {
public:
    explicit GroupDrag(Roll& roll) : scene_(roll.area.controller()->scene()) {
        PianoState* controller = roll.area.controller();
        const QList<NoteEditTarget*> items = controller->SortedNoteItems();
        for (int i = 0; i < 1000; ++i) {
            items.at(i)->graphics_item()->setSelected(true);
        }
        dragged_ = static_cast<SingNoteItem*>(items.at(0));
        row_ = controller->y_axis()->UnitPixels();
        press_ = dragged_->scenePos() + QPointF(5, row_ / 2);
        QGraphicsSceneMouseEvent down(QEvent::GraphicsSceneMousePress);
        down.setScenePos(press_);
        down.setButton(Qt::LeftButton);
        down.setButtons(Qt::LeftButton);
        down.setButtonDownScenePos(Qt::LeftButton, press_);
        down.setModifiers(Qt::ControlModifier);  // keeps the selection
        QApplication::sendEvent(scene_, &down);
    }
    void Step() {
        ++step_;
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(press_ + QPointF((step_ % 40) * 12.0, -(step_ % 3) * row_));
        move.setButtons(Qt::LeftButton);
        move.setButtonDownScenePos(Qt::LeftButton, press_);
        QApplication::sendEvent(scene_, &move);
    }
    int drag_mode() const { return dragged_->drag_mode(); }

private:
    QGraphicsScene* scene_;
    SingNoteItem* dragged_ = nullptr;
    double row_ = 0.0;
    QPointF press_;
    int step_ = 0;
};

// A thousand of 2,000 notes dragged, against the same drag of a pattern that
// holds only those thousand.
void BM_GroupDragMoveThousandSelected(benchmark::State& state) {
    bench::FrameTimes anchor;
    {
        Roll alone(1000);
        GroupDrag drag(alone);
        for (int i = 0; i < kAnchorFrames * 10; ++i) {
            anchor.Add(bench::MillisecondsOf([&] { drag.Step(); }));
        }
    }
    Roll roll;
    GroupDrag drag(roll);
    bench::FrameTimes subject;
    for (auto _ : state) {
        subject.Add(bench::MillisecondsOf([&] { drag.Step(); }));
    }
    state.counters["drag_mode"] = drag.drag_mode();
    bench::ReportAgainstAnchor(state, subject, anchor);
}

BENCHMARK(BM_PaintZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFullyOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFullyOutSixteenThousandShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelScrollFullyOutSixteenThousandShownUntilPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomNotchSixteenThousandShownUntilPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomNotchFullyOutSixteenThousandShownUntilPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelScrollAfterAWorkFullyOutUntilPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragNoteOfSixteenThousandUntilPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupDragMoveThousandSelected)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
