#include "view/dialog/item_import_midi.h"

#include <QEvent>

#include "resources/img/image_resources.h"
#include "ui_item_import_midi.h"
#include "view/midi/simple_midi_track.h"

namespace quorvel {

ItemImportMidi::ItemImportMidi(std::shared_ptr<SimpleMidiTrack> track, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_ItemImportMidi>()), track_(std::move(track)) {
    InitImageResources();
    ui_->setupUi(this);
    // The window flags matter only for a row shown on its own: a row built inside
    // its list stays a child (and is styled once, not again when reparented).
    if (parent == nullptr) {
        setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    if (track_ != nullptr) {
        // A long name is shortened to the room the row gives it, whole in its tooltip.
        ui_->track_name_text->setToolTip(track_->name);
        ui_->track_name_text->installEventFilter(this);
        FitName();
        ui_->count_text->setText(track_->note_count);
        ui_->item_cb->setChecked(track_->selected);
    }
    connect(ui_->item_cb, &QCheckBox::stateChanged, this, &ItemImportMidi::check);
}

ItemImportMidi::~ItemImportMidi() { ui_->track_name_text->removeEventFilter(this); }

bool ItemImportMidi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->track_name_text && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        FitName();
    }
    return QWidget::eventFilter(watched, event);
}

void ItemImportMidi::FitName() {
    QLabel* label = ui_->track_name_text;
    label->setText(label->fontMetrics().elidedText(track_->name, Qt::ElideRight, label->contentsRect().width()));
}

void ItemImportMidi::check() {
    if (track_ != nullptr) {
        track_->selected = ui_->item_cb->isChecked();
    }
}

}  // namespace quorvel
