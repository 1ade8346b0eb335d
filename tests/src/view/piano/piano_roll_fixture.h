#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsView>
#include <QTest>
#include <QUndoStack>
#include <QButtonGroup>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/pinyin/pinyin.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_scale_widget.h"
#include "view/graphics/view_mapping.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_tool_bar.h"
#include "view/piano/piano_widget.h"
#include "view/piano/roll/piano_roll_widget.h"
#include "view/piano/text_edit_item.h"
#include "view/piano/tone_edit_item.h"
#include "works/bean/curve_container.h"
#include "view/piano/sing_note_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"

namespace quorvel::test {

// A piano editor frame in a shown window over a 120 bpm 4/4 work with one
// singing track; patterns are switched in over the hub and every push lands on
// `stack`.
class PianoRollTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadPronunciationTables(); }

    void SetUp() override {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(115200);
        static int next_work_id = 9600;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        connection = QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand,
                                      &stack, &QUndoStack::push);
        track = std::make_shared<SingTrack>();
        track->set_color(QStringLiteral("#55BEF0"));
        work->AddTrack(track);
        Singleton<MenuEditObj>::Instance()->SetLastTool(kNoteObject, kSelectTool);

        window = std::make_unique<QWidget>();
        window->resize(1200, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        area = new PianoArea(window.get());
        area->InitView();
        area->InitData();
        layout->addWidget(area);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        Singleton<EditWordManager>::Instance()->SetEditMode(false);
        window.reset();
        QObject::disconnect(connection);
    }

    // A pattern at real_pos holding notes of `length` ticks at key 60 from tick
    // 0 on, shown in the roll.
    std::shared_ptr<SingPattern> ShowPattern(int count, int length = 480, int real_pos = 0,
                                             int rap_type = SingPattern::kNotRap) {
        auto shown = std::make_shared<SingPattern>(real_pos, 21120);
        shown->set_rap_type(rap_type);
        for (int i = 0; i < count; ++i) {
            auto note = std::make_shared<Note>(i * length, length, 60);
            note->set_lyric(QStringLiteral("啦"));
            note->set_pronouncing(QStringLiteral("la"));
            note->set_validate_state(Note::kValid);
            shown->AddNote(note);
        }
        track->AddPattern(shown);
        pattern = shown;
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, shown);
        return shown;
    }

    PianoState* controller() const { return area->controller(); }
    PianoWidget* view() const { return area->piano_widget(); }
    QWidget* viewport() const { return view()->viewport(); }
    double TickPx() const { return controller()->x_axis()->UnitPixels(); }
    double RowPx() const { return controller()->y_axis()->UnitPixels(); }

    // The viewport point of a song tick on the middle of a key's row.
    QPoint At(double tick, double key) const {
        return QPoint(qRound(MapSceneXToView(view(), tick * TickPx())),
                      qRound(MapSceneYToView(view(), (127.5 - key) * RowPx())));
    }
    // Brings a tick and a key into the middle of the viewport.
    void Reveal(int tick, double key) const {
        view()->ScrollTickToViewX(tick, viewport()->width() / 2);
        view()->AlignPitchToY(key, viewport()->height() * 0.5);
    }
    SingNoteItem* ItemAt(int index) const {
        return static_cast<SingNoteItem*>(controller()->SortedNoteItems().at(index));
    }

    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    std::unique_ptr<QWidget> window;
    PianoArea* area = nullptr;
    QUndoStack stack;
    QMetaObject::Connection connection;
};

}  // namespace quorvel::test
