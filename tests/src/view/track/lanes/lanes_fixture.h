#pragma once

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "../../../core/support/core_test_support.h"
#include "../track_view_fixture.h"
#include "models/provider/model_provider.h"
#include "view/common/qv_toast.h"
#include "view/track/control_area.h"
#include "view/track/control_area_height.h"
#include "view/track/control_area_op.h"
#include "view/track/track_scene.h"

namespace quorvel::test {

// The track view with the control area open beside it and all four lanes shown:
// bands marks 2–34, tempo 34–66, time signature 66–98, key 98–130. Settings
// live in a data folder of the test's own.
class LanesTest : public TrackViewTest {
protected:
    static constexpr int kMarkY = 18;
    static constexpr int kTempoY = 50;
    static constexpr int kBeatY = 82;
    static constexpr int kToneY = 114;

    void SetUp() override {
        settings = Singleton<ModelProvider>::Instance();
        settings->CreateLocalProvider();
        for (const char* key :
             {"preferences_mark_track", "preferences_tempo_track", "preferences_beat_track", "preferences_tone_track"}) {
            settings->SetSetting("preferences", key, true);
        }
        settings->SetSetting("preferences", "preferences_control_area", true);
        TrackViewTest::SetUp();
        CloseToasts();
        router()->Relayout();
        area = std::make_unique<ControlArea>(state.get(), nullptr);
        Paint();
    }
    void TearDown() override {
        area.reset();
        CloseToasts();
        settings->SetSetting("preferences", "preferences_control_area", false);
        TrackViewTest::TearDown();
        settings->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ControlAreaOp* router() const { return static_cast<ControlAreaOp*>(scene()->control_area_op()); }
    // Hit rectangles come from painting.
    void Paint() const { viewport()->repaint(); }
    QPoint At(double scene_x, double scene_y) const { return widget->mapFromScene(QPointF(scene_x, scene_y)); }
    void MoveTo(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::mouseEvent(QTest::MouseMove, viewport(), Qt::NoButton, modifiers, at);
    }
    // Hover, press, move and release as a hand would, with a paint in between.
    void DragLane(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        Paint();
        MoveTo(from);
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
        MoveTo((from + to) / 2, modifiers);
        MoveTo(to, modifiers);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
    }
    void DoubleClick(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::mouseDClick(viewport(), Qt::LeftButton, modifiers, at);
    }
    // Runs `pick` on the next pop-up menu once it is up (modal menus block).
    static void OnNextMenu(std::function<void(QMenu*)> pick) {
        QTimer::singleShot(50, [pick] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                pick(menu);
                menu->close();
            }
        });
    }
    static void CloseToasts() {
        QvToast* toast = Singleton<QvToast>::Instance();
        auto* close = toast->findChild<QPushButton*>(QStringLiteral("close_bt"));
        for (int i = 0; i < 8 && toast->IsShowing(); ++i) {
            close->click();
        }
    }

    ScopedDataRoot root;
    ModelProvider* settings = nullptr;
    std::unique_ptr<ControlArea> area;
};

}  // namespace quorvel::test
