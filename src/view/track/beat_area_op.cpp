/*
 * Lists, moves, inserts and edits the time signatures of the current work. The list operations
 * address a signature by its index in the work, while the preset menu and the custom dialog hold
 * on to the Beat object itself, because they finish later, from a signal. Both editors change that
 * object in place and then call CommitEdit. An insert begins with SnInsertBeat and comes back
 * through AddAtPlayhead.
 */
#include "view/track/beat_area_op.h"

#include <QCursor>
#include <QDialog>
#include <QLineEdit>

#include "models/provider/model_provider.h"
#include "util/beat_input.h"
#include "util/constants.h"
#include "view/common/menu_set_beat.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"

namespace quorvel {

BeatAreaOp::BeatAreaOp(TrackState* state, QObject* parent)
    : BarLaneOp(state, parent,
                {ControlOp::tr("相同位置已存在拍号"), ControlOp::tr("无法操作起始位置拍号"), ControlOp::tr("删除拍号")}) {
    connect(state, &TrackState::SnInsertBeat, this, [this] { InsertBeat(); });
}

int BeatAreaOp::Count(const Work& work) const { return work.beat_count(); }

int BeatAreaOp::BlockStartTick(const Work& work, int index) const { return work.BeatStartTick(work.GetBeat(index)); }

QString BeatAreaOp::Label(const Work& work, int index) const {
    const std::shared_ptr<Beat> beat = work.GetBeat(index);
    return QStringLiteral("%1/%2").arg(beat->numerator()).arg(beat->denominator());
}

int BeatAreaOp::Position(const Work& work, int index) const { return work.GetBeat(index)->pos(); }

// The new bar is stored before the sort, which may change the order of the list, so the index can
// name another signature once this returns.
void BeatAreaOp::MoveEntry(Work& work, int index, int position) {
    work.GetBeat(index)->set_pos(position);
    work.SortBeats();
}

void BeatAreaOp::RemoveEntry(Work& work, int index) { work.RemoveBeat(index); }

bool BeatAreaOp::AddAtPlayhead(Work& work) {
    const ModelProvider* settings = Singleton<ModelProvider>::Instance();
    // A preference that is not set counts as 4, which makes 4/4 the default signature.
    int numerator = settings->GetIntSetting("preferences", "preferences_beat_x", 4);
    int denominator = settings->GetIntSetting("preferences", "preferences_beat_y", 4);
    const int bar = PlayheadBar(work);
    // A hand-edited preference must not give a signature the loader refuses.
    if (!LoadLimits::IsTimeSignature(bar, numerator, denominator)) {
        numerator = 4;
        denominator = 4;
    }
    return work.AddBeat(bar, numerator, denominator);
}

void BeatAreaOp::ShowBeatMenu(int index) {
    const std::shared_ptr<Work> work = CurrentWork();
    // A missing work and an index without a signature both end as a null beat, so one check covers
    // the two cases.
    const std::shared_ptr<Beat> beat = work == nullptr ? nullptr : work->GetBeat(index);
    if (beat == nullptr) {
        return;
    }
    auto* menu = new MenuSetBeat(state()->view(), QStringLiteral("%1/%2").arg(beat->numerator()).arg(beat->denominator()));
    // The beat is captured as a shared pointer, so it stays alive until the choice is made, even
    // if the list changes meanwhile.
    connect(menu, &MenuSetBeat::SelectBeat, this, [this, beat](const QString& text) { ApplyBeatText(beat, text); });
    connect(menu, &MenuSetBeat::StartCustom, this, [this, beat] { OpenCustomBeatDialog(beat); });
    menu->move(QCursor::pos());
    menu->show();
}

void BeatAreaOp::ApplyBeatText(const std::shared_ptr<Beat>& beat, const QString& text) {
    const BeatInput input = ParseBeatInput(text);
    // The message only informs the user; the signature with the replaced denominator is still
    // applied and committed below.
    if (input.denominator_replaced) {
        Toast(kToastError, beat_denominator_message);
    }
    beat->set_numerator(input.numerator);
    beat->set_denominator(input.denominator);
    CommitEdit();
}

void BeatAreaOp::OpenCustomBeatDialog(const std::shared_ptr<Beat>& beat) {
    const DialogSeams& seams = DialogSeams::Get();
    // The dialog comes from a replaceable factory. Without a factory, or without a dialog from it,
    // the signature stays as it is.
    if (!seams.create_time_signature_dialog) {
        return;
    }
    const DialogSeams::TimeSignatureDialog parts = seams.create_time_signature_dialog(state()->view());
    if (parts.dialog == nullptr) {
        return;
    }
    // The fields show the signature being edited, so confirming them untouched keeps it.
    parts.numerator_edit->setText(QString::number(beat->numerator()));
    parts.denominator_edit->setText(QString::number(beat->denominator()));
    parts.numerator_edit->selectAll();
    // Runs on confirmation alone, so a cancelled dialog changes nothing. Each snap call comes
    // before its field is read, so the number taken is the one the snap leaves in the field.
    connect(parts.dialog, &QDialog::accepted, this, [this, parts, beat] {
        parts.snap_numerator();
        beat->set_numerator(parts.numerator_edit->text().toInt());
        parts.snap_denominator();
        beat->set_denominator(parts.denominator_edit->text().toInt());
        CommitEdit();
    });
    parts.dialog->setWindowModality(Qt::WindowModal);
    // Returns at once; the edit is finished by the accepted handler above.
    parts.dialog->open();
}

}  // namespace quorvel
