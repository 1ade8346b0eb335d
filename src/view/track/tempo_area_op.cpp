/*
 * Supplies the list lane with what is particular to tempos: counting, placing, labelling, moving,
 * removing, adding and editing them in a Work. Positions are ticks, snapped by the x axis. An
 * insert starts from TrackState's SnInsertTempo and takes its tempo from the preferences, while an
 * edit runs a modal dialog and writes to the work once that is accepted.
 */
#include "view/track/tempo_area_op.h"

#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "models/provider/model_provider.h"
#include "view/common/dialog_seams.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/track/track_state.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"

namespace quorvel {

namespace {

// A hand-edited preferred tempo of 0 would break every time conversion, and the
// loader refuses a tempo outside the editor's range, so the insert clamps it.
float PreferredBpm() {
    const double bpm = Singleton<ModelProvider>::Instance()->GetDoubleSetting("preferences", "preferences_bpm", 120.0);
    // NaN compares false with both limits, so std::clamp would let it through; it has to be caught
    // first.
    if (!std::isfinite(bpm)) {
        return 120.0f;
    }
    return static_cast<float>(std::clamp(bpm, double{LoadLimits::kMinBpm}, double{LoadLimits::kMaxBpm}));
}

}  // namespace

TempoAreaOp::TempoAreaOp(TrackState* state, QObject* parent)
    : ListLaneOp(state, parent,
                 {ControlOp::tr("相同位置已存在曲速"), ControlOp::tr("无法操作起始位置曲速"), ControlOp::tr("删除曲速")}) {
    connect(state, &TrackState::SnInsertTempo, this, [this] { InsertTempo(); });
}

int TempoAreaOp::Count(const Work& work) const { return work.tempo_count(); }

int TempoAreaOp::BlockStartTick(const Work& work, int index) const { return work.GetTempo(index)->pos(); }

QString TempoAreaOp::Label(const Work& work, int index) const {
    // One decimal, so a tempo of 128 reads "128.0"; EditTempo fills its field with the same text.
    return QString::number(static_cast<double>(work.GetTempo(index)->bpm()), 'f', 1);
}

int TempoAreaOp::TargetOf(const Work&, int tick) const { return x_axis()->SnapTick(tick, false); }

// Sorting can change indices: entry 1 moved past entry 2 becomes entry 2, so the index must not be
// reused afterwards.
void TempoAreaOp::MoveEntry(Work& work, int index, int position) {
    work.GetTempo(index)->set_pos(position);
    // The command's rebuild recomputes the start times.
    work.SortTemposOnly();
}

void TempoAreaOp::RemoveEntry(Work& work, int index) { work.RemoveTempo(index); }

bool TempoAreaOp::AddAtPlayhead(Work& work) {
    return work.AddTempo(x_axis()->SnapTick(PlayheadTick(), false), PreferredBpm());
}

void TempoAreaOp::EditTempo(int index) {
    const DialogSeams& seams = DialogSeams::Get();
    if (!seams.create_bpm_dialog) {
        return;
    }
    const DialogSeams::BpmDialog parts = seams.create_bpm_dialog();
    if (parts.dialog == nullptr) {
        return;
    }
    // The field shows the tempo being edited, so confirming it untouched keeps it.
    if (const std::shared_ptr<Work> work = CurrentWork(); work != nullptr && index >= 0 && index < Count(*work)) {
        parts.bpm_edit->setText(Label(*work, index));
        parts.bpm_edit->selectAll();
    }
    // exec() blocks until the dialog closes, so the handler has to be connected before it. The
    // handler asks for the current work again instead of keeping the one read above.
    connect(parts.dialog, &QDialog::accepted, this, [this, parts, index] {
        const std::shared_ptr<Work> work = CurrentWork();
        if (work == nullptr) {
            return;
        }
        // Must precede the read of text(), so that the stored tempo is the clamped one.
        parts.clamp_bpm_text();
        work->ModifyTempo(index, parts.bpm_edit->text().toFloat());
        CommitEdit();
    });
    parts.dialog->exec();
}

}  // namespace quorvel
