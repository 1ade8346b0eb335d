#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/base_scrollbar.h"
#include "view/graphics/qv_graphics_scene.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_scale_widget.h"
#include "view/graphics/view_mapping.h"
#include "works/bean/work.h"

namespace quorvel::test {

// A timeline view of either kind, with plain custom bars as the editors give it.
class TestView : public QvGraphicsWidget {
public:
    explicit TestView(bool track_view) : track_view_(track_view) {
        set_hor_scrollbar(new BaseScrollbar(this, Qt::Horizontal));
        set_ver_scrollbar(new BaseScrollbar(this, Qt::Vertical));
    }
    bool IsTrackView() const override { return track_view_; }
    bool ZoomYByWheel(double angle, QPointF /*pos*/) override {
        zoom_y_angles.append(angle);
        return zooms_y;
    }

    bool zooms_y = false;
    QList<double> zoom_y_angles;

private:
    bool track_view_;
};

class TestScene : public QvGraphicsScene {
public:
    using QvGraphicsScene::QvGraphicsScene;
    double SceneHeight() const override { return height; }
    double height = 2000.0;
};

// Holds Ctrl for its lifetime, as the application sees it.
class HeldControl {
public:
    explicit HeldControl(QWidget* widget) : widget_(widget) {
        QTest::keyPress(widget_, Qt::Key_Control, Qt::ControlModifier);
    }
    ~HeldControl() { QTest::keyRelease(widget_, Qt::Key_Control, Qt::NoModifier); }

private:
    QWidget* widget_;
};

// A 4/4 work at 120 bpm of 115200 ticks (two minutes) made current, under a
// 1200 × 600 view of the kind the test asks for, shown offscreen. The transport is
// the program's singleton: the fixture stops it and puts the playhead back.
class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(115200);
        static int next_work_id = 7000;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        transport = Singleton<AudioControl>::Instance();
        transport->SetPlayState(false);
        transport->set_params_ready(true);
        transport->SetPlayPosition(0.0, true);
    }

    void TearDown() override {
        transport->SetPlayState(false);
        transport->SetPlayPosition(0.0, true);
        view.reset();
    }

    void MakeView(bool track_view, QSize size = QSize(1200, 600)) {
        view = std::make_unique<TestView>(track_view);
        scene = new TestScene(view->x_axis(), view.get());
        view->setScene(scene);
        view->resize(size);
        view->show();
        scene->SyncSceneRect();
        QCoreApplication::processEvents();
    }

    ScaledXAxis* axis() const { return view->x_axis(); }
    QWidget* viewport() const { return view->viewport(); }
    QScrollBar* hbar() const { return view->horizontalScrollBar(); }
    QScrollBar* vbar() const { return view->verticalScrollBar(); }
    // The tick under a viewport x, unsnapped.
    double TickAtViewX(double x) const { return MapViewXToScene(view.get(), x) / axis()->UnitPixels(); }
    double ViewXOfTick(double tick) const { return MapSceneXToView(view.get(), tick * axis()->UnitPixels()); }

    std::shared_ptr<Work> work;
    AudioControl* transport = nullptr;
    std::unique_ptr<TestView> view;
    TestScene* scene = nullptr;
};

}  // namespace quorvel::test
