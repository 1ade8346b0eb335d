#pragma once

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QUndoStack>

#include <memory>

#include "../undo/undo_fixture.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/qv_toast.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/track_scene.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "works/bean/audio_pattern.h"

namespace quorvel::test {

// The real track view (controller, widget, scene) over the facade on JACK and the
// undo presenter, 1200 × 600 offscreen, on a 4/4 work at 120 bpm with snapping on.
class TrackViewTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        control->SetPlayPosition(0.0, true);
        state = std::make_unique<TrackState>();
        widget = std::make_unique<TrackWidget>(state.get());
        widget->resize(1200, 600);
        widget->show();
        QCoreApplication::processEvents();
        toast_watch = QObject::connect(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested,
                                       [this](int, const QString& text) { last_toast = text; });
    }
    void TearDown() override {
        QObject::disconnect(toast_watch);
        widget.reset();
        state.reset();
        UndoTest::TearDown();
    }

    TrackScene* scene() const { return widget->track_scene(); }
    QWidget* viewport() const { return widget->viewport(); }

    std::shared_ptr<SingTrack> NewSingTrack(bool is_rap = false) {
        auto track = std::static_pointer_cast<SingTrack>(state->CreateNewSingTrack(is_rap, QString(), nullptr, -1));
        // Tracks made here start empty; each test places its own patterns.
        const auto pattern = track->GetPattern(0);
        state->RemovePatternItem(pattern);
        bridge->RemovePattern(pattern);
        track->RemovePattern(pattern);
        stack()->clear();
        return track;
    }
    std::shared_ptr<AudioTrack> NewAudioTrack() {
        auto track = std::static_pointer_cast<AudioTrack>(state->CreateNewAudioTrack(nullptr, -1));
        stack()->clear();
        return track;
    }
    // A singing pattern whose whole content is audible, added as the user would.
    std::shared_ptr<SingPattern> AddSingPattern(const std::shared_ptr<SingTrack>& track, int real_pos, int real_dur) {
        auto pattern = std::make_shared<SingPattern>(real_pos, real_dur);
        Push(new PatternChangedCmd(state.get(), track, pattern));
        stack()->clear();
        scene()->clearSelection();
        return pattern;
    }
    // An audio pattern of the given seconds placed at a tick (120 bpm: 960 ticks a second).
    std::shared_ptr<AudioPattern> AddAudioPattern(const std::shared_ptr<AudioTrack>& track, int tick, double seconds) {
        const int ticks = static_cast<int>(seconds * 960);
        auto pattern = std::make_shared<AudioPattern>(QString(), QStringLiteral("a"), tick, ticks, 0, ticks);
        pattern->set_real_start_time(work->TickToTime(tick));
        pattern->set_real_duration_time(seconds);
        pattern->set_play_offset_time(0.0);
        pattern->set_play_duration_time(seconds);
        track->AddPattern(pattern);
        state->SyncPatternToScene(track, pattern, false, false);
        return pattern;
    }

    // The viewport point over a tick on a row (frac of the row height down).
    QPoint PointAt(int tick, int row, double frac = 0.5) const {
        const double x = tick * state->x_axis()->UnitPixels();
        const double row_height = static_cast<int>(state->y_axis()->UnitPixels());
        const double y = row * row_height + state->y_axis()->offset_y() + row_height * frac;
        return widget->mapFromScene(QPointF(x, y));
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(viewport(), (from + to) / 2);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, at);
    }
    // The last message asked for during this test: the bubble may still show an
    // earlier test's message, with this one waiting behind it.
    QString ToastText() const { return last_toast; }
    int PlayheadTick() const { return work->TimeToTick(control->play_pos()); }

    std::unique_ptr<TrackState> state;
    std::unique_ptr<TrackWidget> widget;
    QString last_toast;
    QMetaObject::Connection toast_watch;
};

}  // namespace quorvel::test
