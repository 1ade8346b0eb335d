/*
 * Asks how the tracks of a MIDI file are to be imported and sends the answer through
 * ConfirmImport. The mode decides in the constructor which controls show; SetTrackKind and
 * TakeRapType then keep is_sing_ and rap_type_ current until onPost emits them with two tick
 * boxes. SetMidiTracks fills tracks_ and the list in step, so row i belongs to tracks_.at(i), and
 * MakeVisibleRows builds row widgets on filling, scrolling and resizing.
 */
#include "view/dialog/import_midi_dialog.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QScrollBar>

#include "resources/img/image_resources.h"
#include "ui_import_midi_dialog.h"
#include "view/common/menu_common.h"
#include "view/common/qv_tool_tiper.h"
#include "view/dialog/item_import_midi.h"
#include "view/midi/simple_midi_track.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

namespace {

constexpr int kTrackMenuMinWidth = 90;
constexpr int kChooseKindContentHeight = 400;
constexpr int kChooseKindDialogHeight = 490;
constexpr int kRowWidth = 260;
constexpr int kRowHeight = 32;

// Functions and not constants, so tr runs at each call and follows the translator installed by
// then.
QString RhythmText() { return ImportMidiDialog::tr("节奏"); }
QString FreeText() { return ImportMidiDialog::tr("自由"); }
QString RhythmTip() { return ImportMidiDialog::tr("根据音符的节奏进行演唱"); }
QString FreeTip() { return ImportMidiDialog::tr("根据音符的节奏和音高进行演唱"); }

}  // namespace

ImportMidiDialog::ImportMidiDialog(int mode, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_ImportMidiDialog>()), mode_(mode), rap_type_(SingPattern::kRapRhythm) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    type_tips_ = new QvToolTiper(ui_->label_15, RhythmTip(), QString());
    list_tips_ = new QvToolTiper(ui_->label_11, RhythmTip(), QString());

    switch (mode_) {
        case kRapOnly:
            ui_->midi_type_container->hide();
            // The kind is fixed to rap here; the other modes leave is_sing_ at its initial value.
            is_sing_ = false;
            ui_->verticalLayout_3->setContentsMargins(12, 20, 12, 12);
            break;
        case kChooseKind:
            ui_->midi_type_switch->hide();
            // Hidden at first; SetTrackKind shows it once rap is picked.
            ui_->rap_type_switch_2->hide();
            ui_->content_layout->setFixedHeight(kChooseKindContentHeight);
            setFixedHeight(kChooseKindDialogHeight);
            break;
        default:
            ui_->midi_type_container->hide();
            ui_->midi_type_switch->hide();
            ui_->verticalLayout_3->setContentsMargins(12, 25, 12, 12);
            break;
    }

    connect(ui_->cb2_1_bt, &QRadioButton::clicked, this, [this] { SetTrackKind(true); });
    connect(ui_->cb2_2_bt, &QRadioButton::clicked, this, [this] { SetTrackKind(false); });
    connect(ui_->tone_click_bt_5, &QPushButton::clicked, this, &ImportMidiDialog::ShowRapTypeMenu);
    connect(ui_->tone_click_bt_3, &QPushButton::clicked, this, &ImportMidiDialog::ShowRapTypeMenu);
    connect(ui_->list_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ImportMidiDialog::MakeVisibleRows);
    // The list's final size is known once it is shown.
    ui_->list_view->viewport()->installEventFilter(this);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ImportMidiDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &ImportMidiDialog::onCancel);
}

ImportMidiDialog::~ImportMidiDialog() {
    // The form goes before the widgets: the filter must not see their last events.
    ui_->list_view->viewport()->removeEventFilter(this);
}

void ImportMidiDialog::SetMidiTracks(const QList<std::shared_ptr<SimpleMidiTrack>>& tracks) {
    for (const std::shared_ptr<SimpleMidiTrack>& track : tracks) {
        // The track goes in before its item, so tracks_.at(i) is valid even if adding the item
        // makes the list ask for visible rows. A second call adds its tracks below the earlier
        // ones.
        tracks_.append(track);
        auto* item = new QListWidgetItem(ui_->list_view);
        // Rows are never selected or highlighted: only their tick box reacts.
        item->setFlags(Qt::NoItemFlags);
        // The fixed size gives a row its height before it has a widget, so the scroll range and
        // indexAt already work: a hundred rows take 3200 pixels.
        item->setSizeHint(QSize(kRowWidth, kRowHeight));
    }
    // A row widget with its style sheets is costly and a file may hold a hundred
    // tracks: the rows the list shows at first are made now, the others when
    // they scroll into view.
    MakeVisibleRows();
}

// Both ends are included and clamped to the list: -1 to 4 with three items makes rows 0 to 2. Rows
// that have a widget are skipped, which keeps the state of their tick boxes and makes repeated
// calls cheap.
void ImportMidiDialog::MakeRows(int first, int last) {
    QListWidget* list = ui_->list_view;
    for (int i = std::max(first, 0); i <= last && i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (list->itemWidget(item) == nullptr) {
            list->setItemWidget(item, new ItemImportMidi(tracks_.at(i), list->viewport()));
        }
    }
}

// Finds the rows under the viewport's top and bottom corners. Unscrolled and without spacing, a
// viewport 320 high has its bottom at 319, which hits row 9 of 32-pixel rows. An invalid bottom
// means the rows end above it, so the range runs to the last one; an invalid top, as in an empty
// list, leaves nothing to make.
void ImportMidiDialog::MakeVisibleRows() {
    QListWidget* list = ui_->list_view;
    const QRect shown = list->viewport()->rect();
    const QModelIndex top = list->indexAt(shown.topLeft());
    const QModelIndex bottom = list->indexAt(shown.bottomLeft());
    if (!top.isValid()) {
        return;
    }
    MakeRows(top.row(), bottom.isValid() ? bottom.row() : list->count() - 1);
}

bool ImportMidiDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->list_view->viewport() && event->type() == QEvent::Resize) {
        MakeVisibleRows();
    }
    // The resize is only watched, not consumed: the viewport still has to handle it.
    return QDialog::eventFilter(watched, event);
}

void ImportMidiDialog::SetTrackKind(bool is_sing) {
    is_sing_ = is_sing;
    ui_->rap_type_switch_2->setVisible(!is_sing);
}

void ImportMidiDialog::ShowRapTypeMenu() {
    auto* menu = new MenuCommon(kTrackMenuMinWidth, this);
    const QStringList items{RhythmText(), FreeText()};
    // The label holds the current choice, so its text picks the marked entry; indexOf gives -1 if
    // it matches neither.
    menu->SetItems(items, items.indexOf(ui_->tone_text_label_5->text()));
    connect(menu, &QMenu::triggered, this, &ImportMidiDialog::TakeRapType);
    // popup returns at once, so the choice arrives later through TakeRapType.
    menu->popup(QCursor::pos());
}

void ImportMidiDialog::TakeRapType(QAction* action) {
    // Both switches share one choice, so both labels change whichever button opened the menu.
    ui_->tone_text_label_5->setText(action->text());
    ui_->tone_text_label_3->setText(action->text());
    // The kind is recognised by its translated text, so the menu entry and FreeText must come from
    // the same language; other text counts as rhythm.
    const bool free = ui_->tone_text_label_5->text() == FreeText();
    rap_type_ = free ? SingPattern::kRapFree : SingPattern::kRapRhythm;
    type_tips_->SetTitle(free ? FreeTip() : RhythmTip());
    list_tips_->SetTitle(free ? FreeTip() : RhythmTip());
}

void ImportMidiDialog::onPost() {
    // Emitted before accept, so directly connected slots run while the dialog is still open.
    // rap_type_ is sent even when is_sing_ is true.
    emit ConfirmImport(ui_->import_bpm_cb->isChecked(), ui_->impot_lrc_cb->isChecked(), is_sing_, rap_type_);
    accept();
}

void ImportMidiDialog::onCancel() { reject(); }

}  // namespace quorvel
