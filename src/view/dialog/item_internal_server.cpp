/*
 * Shows one server record as a row and carries its tick back: a change of the box lands in the
 * shared record first and is then announced by signal. The record must not be null, as its fields
 * are read unchecked.
 */
#include "view/dialog/item_internal_server.h"

#include "models/network/debug_server_info.h"
#include "resources/img/image_resources.h"
#include "ui_item_internal_server.h"

namespace quorvel {

namespace {
void ShowEndpoint(QLabel* label, const QString& title, const DebugEndpointInfo* endpoint) {
    label->setVisible(endpoint != nullptr);
    // A null endpoint leaves the label hidden and its text untouched.
    if (endpoint != nullptr) {
        label->setText(title + endpoint->endpoint);
    }
}
}  // namespace

ItemInternalServer::ItemInternalServer(std::shared_ptr<DebugServerInfo> server, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_ItemInternalServer>()), server_(std::move(server)) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->item_cb_, &QCheckBox::stateChanged, this, &ItemInternalServer::check);
    InitUI();
}

ItemInternalServer::~ItemInternalServer() = default;

void ItemInternalServer::InitUI() {
    ui_->description_label_->setText(server_->description);
    ShowEndpoint(ui_->meta0_label_, QStringLiteral("Meta0："), server_->meta0.get());
    ShowEndpoint(ui_->meta1_label_, QStringLiteral("Meta1："), server_->meta1.get());
    ShowEndpoint(ui_->wave_label_, QStringLiteral("Wave："), server_->wave.get());
}

// Goes through the box, so a real change runs check() and emits the signal before this returns;
// setting the state it already has does nothing.
void ItemInternalServer::SetChecked(bool checked) { ui_->item_cb_->setChecked(checked); }

void ItemInternalServer::check() {
    // Written before the signal, because the listening dialog reads is_checked from the record to
    // set or clear its choice.
    server_->is_checked = ui_->item_cb_->isChecked();
    emit SlInternalItemCheck(server_);
}

}  // namespace quorvel
