#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsView>
#include <QTest>
#include <QUndoStack>
#include <QButtonGroup>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

#include "models/service/piano_module_service.h"
#include "piano_edit_fixture.h"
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
#include "view/piano/roll/keyboard_piano.h"
#include "view/piano/roll/piano_roll_widget.h"
#include "view/piano/scene_bar_index.h"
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

// A piano editor frame in a shown window over the edit tests' work, with one
// singing track; patterns are switched in over the hub. The tool bar starts on
// the pen, as in the editor.
class PianoRollTest : public PianoEditTest {
protected:
    void SetUp() override {
        PianoEditTest::SetUp();
        track = std::make_shared<SingTrack>();
        track->set_color(QStringLiteral("#55BEF0"));
        work->AddTrack(track);
        MakeWindow();
    }

    // A new editor frame, as a fresh start of the editor shows it.
    void MakeWindow() {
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
        PianoEditTest::TearDown();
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
    // Picks a note tool the way the tool bar does: the strip remembers it, then
    // the view and the tool bar follow the change.
    void ChooseTool(int tool) const {
        Singleton<MenuEditObj>::Instance()->SetLastTool(kNoteObject, tool);
        emit controller()->SnPianoToolChanged();
    }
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
    // A Ctrl+wheel notch over a viewport point, as the editor receives it.
    void ZoomNotch(const QPoint& at, int angle) const {
        QWheelEvent wheel(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &wheel);
        QApplication::processEvents();
    }
    SingNoteItem* ItemAt(int index) const {
        return static_cast<SingNoteItem*>(controller()->SortedNoteItems().at(index));
    }

    std::unique_ptr<QWidget> window;
    PianoArea* area = nullptr;
};

}  // namespace quorvel::test
