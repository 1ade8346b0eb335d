#include "view/dialog/item_import_midi.h"

#include "resources/img/image_resources.h"
#include "ui_item_import_midi.h"
#include "view/common/elided_label_text.h"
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
        (new ElidedLabelText(ui_->track_name_text, Qt::ElideRight))->SetText(track_->name);
        ui_->count_text->setText(track_->note_count);
        ui_->item_cb->setChecked(track_->selected);
    }
    connect(ui_->item_cb, &QCheckBox::stateChanged, this, &ItemImportMidi::check);
}

ItemImportMidi::~ItemImportMidi() = default;

void ItemImportMidi::check() {
    if (track_ != nullptr) {
        track_->selected = ui_->item_cb->isChecked();
    }
}

}  // namespace quorvel
