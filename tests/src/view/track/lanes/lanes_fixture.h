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
#include "view/common/dialog_seams.h"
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
        DialogSeams::Get().toast = [this](int level, const QString& text) { toasts << QStringLiteral("%1 %2").arg(level).arg(text); };
        CloseToasts();
        router()->Relayout();
        area = std::make_unique<ControlArea>(state.get(), nullptr);
        control->SetPlayPosition(0.0, true);
        stack()->clear();
        Paint();
    }
    void TearDown() override {
        area.reset();
        DialogSeams::Reset();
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
    // A move to where the pointer already is would be dropped, so it comes from
    // one pixel below.
    void MoveTo(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::mouseEvent(QTest::MouseMove, viewport(), Qt::NoButton, modifiers, at + QPoint(0, 1));
        QTest::mouseEvent(QTest::MouseMove, viewport(), Qt::NoButton, modifiers, at);
    }
    // Hover, press, move and release as a hand would, with a paint in between.
    void DragLane(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        Paint();
        MoveTo(from);
        PressApart(Qt::LeftButton, modifiers, from);
        MoveTo((from + to) / 2, modifiers);
        MoveTo(to, modifiers);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
    }
    // Presses land apart in time, so two presses on one spot (in a test or
    // across tests) never read as a double click.
    void PressApart(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) const {
        QTest::mousePress(viewport(), button, modifiers, at, 450);
    }
    void ClickApart(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) const {
        QTest::mouseClick(viewport(), button, modifiers, at, 450);
    }
    void DoubleClick(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::mouseDClick(viewport(), Qt::LeftButton, modifiers, at);
    }
    // Runs `pick` on the next pop-up menu once it is up (modal menus block).
    static void OnNextMenu(std::function<void(QMenu*)> pick, int tries = 100) {
        QTimer::singleShot(20, [pick, tries] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                if (tries > 0) {
                    OnNextMenu(pick, tries - 1);
                }
                return;
            }
            pick(menu);
            menu->close();
        });
    }
    static void CloseToasts() {
        QvToast* toast = Singleton<QvToast>::Instance();
        auto* close = toast->findChild<QPushButton*>(QStringLiteral("close_bt"));
        for (int i = 0; i < 8 && toast->IsShowing(); ++i) {
            close->click();
        }
        toast->hide();
        // A pop-up left open would eat the next test's first press.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // The last toast's text; the lanes show theirs at level 1.
    QString ToastText() const { return toasts.isEmpty() ? QString() : toasts.last().section(QLatin1Char(' '), 1); }
    int ToastLevel() const { return toasts.isEmpty() ? -1 : toasts.last().section(QLatin1Char(' '), 0, 0).toInt(); }

    QStringList toasts;  // "level text"
    ScopedDataRoot root;
    ModelProvider* settings = nullptr;
    std::unique_ptr<ControlArea> area;
};

}  // namespace quorvel::test
