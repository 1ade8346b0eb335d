/*
 * Supplies the bar lane with what is particular to keys: counting, placing, labelling, moving,
 * removing, adding and editing them. Positions are bars and become ticks only in BlockStartTick.
 * An insert starts from TrackState's SnInsertTone, and an edit goes through a menu at the cursor.
 */
#include "view/track/tone_area_op.h"

#include <QCursor>

#include "models/provider/model_provider.h"
#include "view/common/menu_set_tone.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/work.h"

namespace quorvel {

ToneAreaOp::ToneAreaOp(TrackState* state, QObject* parent)
    : BarLaneOp(state, parent,
                {ControlOp::tr("相同位置已存在调号"), ControlOp::tr("无法操作起始位置调号"), ControlOp::tr("删除调号")}) {
    connect(state, &TrackState::SnInsertTone, this, [this] { InsertTone(); });
}

int ToneAreaOp::Count(const Work& work) const { return work.tone_count(); }

int ToneAreaOp::BlockStartTick(const Work& work, int index) const { return work.BarToTick(Position(work, index)); }

QString ToneAreaOp::Label(const Work& work, int index) const { return work.GetTone(index)->text(); }

int ToneAreaOp::Position(const Work& work, int index) const { return work.GetTone(index)->pos(); }

void ToneAreaOp::MoveEntry(Work& work, int index, int position) {
    work.GetTone(index)->set_pos(position);
    // Sorting can give the moved key another index, so the old one must not be reused.
    work.SortTones();
}

void ToneAreaOp::RemoveEntry(Work& work, int index) { work.RemoveTone(index); }

bool ToneAreaOp::AddAtPlayhead(Work& work) {
    const QString text =
        Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", "preferences_tone", QStringLiteral("-"));
    return work.AddTone(PlayheadBar(work), text);
}

void ToneAreaOp::ShowToneMenu(int index) {
    const std::shared_ptr<Work> work = CurrentWork();
    const std::shared_ptr<Tone> tone = work == nullptr ? nullptr : work->GetTone(index);
    if (tone == nullptr) {
        return;
    }
    auto* menu = new MenuSetTone(state()->view(), tone->text());
    // show() returns before a key is chosen, so the handler holds the tone itself. An index could
    // name another key by then, while the shared pointer keeps this one alive.
    connect(menu, &MenuSetTone::SetTone, this, [this, tone](const QString& text) {
        tone->set_text(text);
        CommitEdit();
    });
    menu->move(QCursor::pos());
    menu->show();
}

}  // namespace quorvel
