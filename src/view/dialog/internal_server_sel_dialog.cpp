#include "view/dialog/internal_server_sel_dialog.h"

#include <QScrollBar>

#include <algorithm>

#include "models/network/debug_server_info.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "ui_internal_server_sel_dialog.h"
#include "util/singleton.h"
#include "view/common/lazy_row_widgets.h"
#include "view/dialog/item_internal_server.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {
constexpr int kChangeUrlRequest = 3;
const QSize kRowSize(340, 96);
// Rows of a batch: several views' worth, so a batch fills any view and the
// next is made before the person scrolls to its place.
constexpr qsizetype kRowsPerBatch = 32;

// A row of the list: the server its widget is made from.
using ServerRow = ContentListRow<std::shared_ptr<DebugServerInfo>>;

// Sets an alternative font only from a given, non-empty value.
void SetFont(AISinger& singer, void (AISinger::*setter)(const QString&), const QString& value) {
    if (!value.isEmpty()) {
        (singer.*setter)(value);
    }
}

std::shared_ptr<AISinger> ServerSinger(const DebugSingerInfo& info, const QString& id) {
    auto singer = std::make_shared<AISinger>();
    singer->set_id(id);
    singer->set_name(info.name);
    singer->set_font(info.name);
    if (const DebugSingerConf* conf = info.conf.get()) {
        if (conf->meta0 != nullptr) {
            SetFont(*singer, &AISinger::set_alt_font_2, conf->meta0->phone);
            SetFont(*singer, &AISinger::set_alt_font_3, conf->meta0->pitch);
        }
        if (conf->meta1 != nullptr) {
            SetFont(*singer, &AISinger::set_alt_font_1, conf->meta1->energy);
        }
        if (conf->wave != nullptr) {
            SetFont(*singer, &AISinger::set_alt_font_4, conf->wave->wave);
        }
    }
    return singer;
}
}  // namespace

InternalServerSelDialog::InternalServerSelDialog() : QDialog(nullptr), ui_(std::make_unique<Ui_InternalServerSelDialog>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    ui_->list_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui_->list_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row is as tall as the next: the list lays out thousands without
    // asking each one.
    ui_->list_view->setUniformItemSizes(true);
    rows_ = new LazyRowWidgets(ui_->list_view, kRowSize.height(), [this](QListWidgetItem* item) { return MakeRow(item); });
    QScrollBar* bar = ui_->list_view->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &InternalServerSelDialog::AddRowsNearView);
    connect(bar, &QScrollBar::rangeChanged, this, &InternalServerSelDialog::AddRowsNearView);
    connect(ui_->post_bt, &QPushButton::clicked, this, &InternalServerSelDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &InternalServerSelDialog::onCancel);
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepInternalRenderingServerSuccessByNet, this, &InternalServerSelDialog::AddServers);
    emit bus->SnReqInternalRenderingServerByNet();
}

InternalServerSelDialog::~InternalServerSelDialog() = default;

void InternalServerSelDialog::AddServers(const QList<std::shared_ptr<DebugServerInfo>>& servers) {
    servers_.append(servers);
    AddRowsNearView();
}

void InternalServerSelDialog::AddRowsNearView() {
    const QScrollBar* bar = ui_->list_view->verticalScrollBar();
    // Adding rows moves the scroll bar, which asks again: the list's next
    // layout answers that.
    if (adding_rows_ || rows_made_ >= servers_.size() || bar->value() < bar->maximum() - bar->pageStep()) {
        return;
    }
    adding_rows_ = true;
    const qsizetype end = std::min(servers_.size(), rows_made_ + kRowsPerBatch);
    for (; rows_made_ < end; ++rows_made_) {
        auto* item = new ServerRow(servers_[rows_made_]);
        item->setSizeHint(kRowSize);
        // Only the row's own check box takes clicks.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        ui_->list_view->addItem(item);
    }
    adding_rows_ = false;
    rows_->MakeRowsInView();
}

QWidget* InternalServerSelDialog::MakeRow(QListWidgetItem* item) {
    const ServerRow* data = ServerRow::Of(item);
    if (data == nullptr) {
        return nullptr;
    }
    auto* row = new ItemInternalServer(data->content(), ui_->list_view);
    connect(row, &ItemInternalServer::SlInternalItemCheck, this, &InternalServerSelDialog::OnListItemChecked);
    return row;
}

void InternalServerSelDialog::OnListItemChecked(std::shared_ptr<DebugServerInfo> check_item_ptr) {
    if (selected_ != nullptr && selected_ != check_item_ptr) {
        selected_->is_checked = false;
        for (int i = 0; i < ui_->list_view->count(); ++i) {
            QListWidgetItem* item = ui_->list_view->item(i);
            const ServerRow* data = ServerRow::Of(item);
            if (data != nullptr && data->content() == selected_) {
                // A tick comes from a row's widget, so the ticked row has one. It
                // reports its own change; this call then sets the choice.
                if (auto* row = qobject_cast<ItemInternalServer*>(ui_->list_view->itemWidget(item))) {
                    row->SetChecked(false);
                }
                break;
            }
        }
    }
    selected_ = check_item_ptr->is_checked ? check_item_ptr : nullptr;
}

void InternalServerSelDialog::onPost() {
    if (selected_ == nullptr) {
        return;
    }
    WorkRenderingRequestEvent event;
    event.type = kChangeUrlRequest;
    if (selected_->meta0 != nullptr) {
        event.params.insert(QStringLiteral("base_meta_url"), selected_->meta0->endpoint);
    }
    if (selected_->meta1 != nullptr) {
        event.params.insert(QStringLiteral("addition_meta_url"), selected_->meta1->endpoint);
    }
    if (selected_->wave != nullptr) {
        event.params.insert(QStringLiteral("wave_url"), selected_->wave->endpoint);
    }
    RegisterSingers(*selected_);
    emit Singleton<ModelProvider>::Instance()->SnReqRenderingByWorkRendering(event);
    accept();
}

void InternalServerSelDialog::onCancel() { reject(); }

// A second confirm of the same server adds no second copy of its singers.
void InternalServerSelDialog::RegisterSingers(const DebugServerInfo& server) const {
    const QStringList collected =
        Singleton<ModelProvider>::Instance()->GetStringListSetting("singer", "singer_collect");
    SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
    for (int i = 0; i < server.singers.size(); ++i) {
        std::shared_ptr<AISinger> singer =
            ServerSinger(server.singers[i], server.source + QLatin1Char('_') + QString::number(i));
        singer->set_is_collected(collected.contains(singer->id()));
        registry->AppendSingerIfNew(singer);
    }
}

}  // namespace quorvel
