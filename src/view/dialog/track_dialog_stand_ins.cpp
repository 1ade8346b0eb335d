/*
 * Builds three small dialogs from standard Qt widgets and hands their answers to callbacks. Each
 * is shown with open(), so the function returns at once and the answer arrives later from the
 * event loop. The MIDI dialog reports only when confirmed, the accompaniment prompt whenever it
 * closes, and the pitch dialog at each change of its value while it is still open.
 */
#include "view/dialog/track_dialog_stand_ins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/track/simple_midi_track.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

namespace {

constexpr int kSingingOnly = 0;
constexpr int kRapOnly = 1;
constexpr int kMaxShift = 6;

// The dialog deletes itself on closing, so callers must neither delete it nor keep the pointer
// past that.
QDialog* NewDialog(QWidget* parent, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    return dialog;
}

}  // namespace

void OpenImportMidiStandIn(QWidget* parent, int kind, const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                           DialogSeams::MidiImportConfirmed confirmed) {
    QDialog* dialog = NewDialog(parent, QObject::tr("导入 MIDI"));
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    for (const std::shared_ptr<SimpleMidiTrack>& row : rows) {
        // Passing the list as parent appends the item, so list row i stands for rows[i]; the
        // confirm handler relies on that order.
        auto* item = new QListWidgetItem(QObject::tr("%1（%2 个音符）").arg(row->name, row->note_count), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row->selected ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* with_tempo = new QCheckBox(QObject::tr("导入曲速"), dialog);
    auto* with_lyrics = new QCheckBox(QObject::tr("导入歌词"), dialog);
    with_lyrics->setChecked(true);
    layout->addWidget(with_tempo);
    layout->addWidget(with_lyrics);
    auto* method = new QComboBox(dialog);
    // Kind 0 leaves only the singing entry and kind 1 only the two rap entries; another value
    // offers all three.
    if (kind != kRapOnly) {
        method->addItem(QObject::tr("演唱"), SingPattern::kNotRap);
    }
    if (kind != kSingingOnly) {
        method->addItem(QObject::tr("说唱（节奏）"), SingPattern::kRapRhythm);
        method->addItem(QObject::tr("说唱（节奏和音高）"), SingPattern::kRapFree);
    }
    layout->addWidget(method);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The lambda holds its own copy of the list, which keeps the shared tracks alive until the
    // dialog is gone.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        for (int i = 0; i < rows.size() && i < list->count(); ++i) {
            // The ticks are written into the shared tracks before the callback runs, so it can
            // read the selection there. Cancelling leaves the tracks untouched.
            rows.at(i)->selected = list->item(i)->checkState() == Qt::Checked;
        }
        const int rap_type = method->currentData().toInt();
        // The singing choice travels as the third argument; the fourth then falls back to
        // kRapRhythm, so it holds a rap value in either case.
        confirmed(with_tempo->isChecked(), with_lyrics->isChecked(), rap_type == SingPattern::kNotRap,
                  rap_type == SingPattern::kNotRap ? SingPattern::kRapRhythm : rap_type);
        dialog->accept();
    });
    dialog->open();
}

void OpenImportBgmStandIn(QWidget* parent, std::function<void(int result)> finished) {
    auto* box = new QMessageBox(QMessageBox::Information, QObject::tr("提示"),
                                QObject::tr("添加该伴奏将修改工程曲速为伴奏曲速，是否继续？"), QMessageBox::NoButton,
                                parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* never_again = new QCheckBox(QObject::tr("下次不再提醒"), box);
    box->setCheckBox(never_again);
    QPushButton* accept = box->addButton(QObject::tr("确认"), QMessageBox::AcceptRole);
    box->addButton(QObject::tr("取消"), QMessageBox::RejectRole);
    QObject::connect(box, &QDialog::finished, box, [box, accept, never_again, finished = std::move(finished)] {
        // A message box with custom buttons gives no useful result code, so the clicked button is
        // compared instead. Anything but the confirming button reports 0.
        const bool confirmed = box->clickedButton() == accept;
        if (confirmed) {
            // The tick is stored inverted: ticked writes false. When the prompt is refused, the
            // tick is dropped and the setting stays as it was.
            Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_material_set_bpm_1",
                                                             !never_again->isChecked());
        }
        finished(confirmed ? 1 : 0);
    });
    box->open();
}

void OpenRisingFallingToneStandIn(QWidget* parent, float current, std::function<void(int tone)> changed) {
    QDialog* dialog = NewDialog(parent, QObject::tr("升降调"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QObject::tr("半音"), dialog));
    auto* shift = new QSpinBox(dialog);
    shift->setRange(-kMaxShift, kMaxShift);
    // Set before the signal is connected, so the starting value is not reported as a change. A
    // current of 7.4 rounds to 7 and the range holds it to 6.
    shift->setValue(qRound(current));
    layout->addWidget(shift);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    layout->addWidget(buttons);
    // The Close button has the reject role. Closing undoes nothing, since each change has already
    // been delivered.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(shift, &QSpinBox::valueChanged, dialog, [changed = std::move(changed)](int tone) { changed(tone); });
    dialog->open();
}

}  // namespace quorvel
