/*
 * Shows the materials in two tabbed lists with a common search, and previews one at a time through
 * a single media player. Materials from the presenter become light list items in AppendRows; the
 * row widgets are made separately through MakeRow. The rows report selection, play and seek by
 * signal, and the panel answers by updating selected_row_, current_row_ and the player. InitView
 * builds the lists and the player, so it must run before data is loaded or a tab is switched.
 */
#include "view/material/material_lib_widget.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QButtonGroup>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "models/network/material_data.h"
#include "ui_material_lib_widget.h"
#include "view/common/lazy_row_widgets.h"
#include "view/singer/singer_search_widget.h"
#include "view/material/item_tab_widget.h"
#include "view/material/material_data_item.h"
#include "view/material/material_lib_presenter.h"
#include "view/material/material_license_widget.h"

namespace quorvel {

namespace {

// The tab ids are given to the button group and come back as the argument of ShowTab.
constexpr int kBeatTab = 0;
constexpr int kFlowTab = 1;
// The key of the search in filters_. PassesFilters walks through every entry, so a further filter
// needs only a key of its own.
constexpr int kSearchFilter = 0;

// A material's row: the material its widget is made from, and what the search reads.
using MaterialRow = ContentListRow<std::shared_ptr<MaterialData>>;

const char kListStyle[] =
    "QListWidget{background-color:#222629;border:none;outline:none;}"
    "QScrollBar:vertical{width:16px;background:#222629;margin:0px;}"
    "QScrollBar:horizontal{height:16px;background:#222629;margin:0px;}"
    "QScrollBar::handle{background:#535659;border-radius:4px;margin:4px;}"
    "QScrollBar::handle:hover{background:#6F7274;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
    "QScrollBar::add-page,QScrollBar::sub-page{background:none;}";

// An empty part is contained in every text, so clearing the search brings back the materials of
// both known types.
bool Contains(const QString& text, const QString& part, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return text.contains(part, cs);
}

// The number is compared as decimal text: 120 is found by "12" and by "20".
bool NumberContains(int number, const QString& part) { return Contains(QString::number(number), part); }

}  // namespace

MaterialLibWidget::MaterialLibWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_MaterialLibWidget>()), presenter_(new MaterialLibPresenter(this)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // Replies can arrive from here on, and handling one needs the lists that InitView makes.
    presenter_->InitSn();
}

MaterialLibWidget::~MaterialLibWidget() {
    // The presenter holds a plain pointer to this panel and was made without a parent. Deleting it
    // in the body ends its bus connections while the ui is still there, so no reply reaches a
    // panel half torn down.
    delete presenter_;
}

SingerSearchWidget* MaterialLibWidget::search_widget() const { return ui_->search_widget_; }

QWidget* MaterialLibWidget::list_failure_label() const { return ui_->list_failure_label_; }

void MaterialLibWidget::ShowListFailure(bool failed) { ui_->list_failure_label_->setVisible(failed); }

void MaterialLibWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reopening the panel is coming back to it.
    presenter_->RequestAgainIfFailed();
    // The dock area is laid out once the show has gone through.
    QTimer::singleShot(0, this, &MaterialLibWidget::WidenDockToRows);
}

void MaterialLibWidget::WidenDockToRows() {
    // Docked beside a narrower panel (the history), the area keeps that panel's
    // width and cuts the columns and the attribution off: on showing, the panel
    // asks for the width of its rows.
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    // Only a panel set directly in a dock, whose parent is the main window, gets past this;
    // anywhere else window stays null and nothing is resized.
    auto* window = dock != nullptr ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    const int wanted = std::min(maximumWidth(), MaterialDataItem::kBeatRowWidth);
    // The null test comes first, as the dock may be null as well when window is. The call was
    // deferred, so the panel may have been hidden or floated in the meantime.
    if (window == nullptr || dock->isFloating() || !isVisible() || width() >= wanted) {
        return;
    }
    // The dock can be wider than the panel inside it, so the difference is added: a panel of 400
    // in a dock of 404 that wants 502 asks for 506.
    window->resizeDocks({dock}, {wanted + dock->width() - width()}, Qt::Horizontal);
}

MaterialDataItem* MaterialLibWidget::selected_row() const { return selected_row_; }

MaterialDataItem* MaterialLibWidget::current_row() const { return current_row_; }

// The current height is handed back, so the hint asks for no change there. The width of 400 is
// less than an accompaniment row's 502, a gap WidenDockToRows closes on showing.
QSize MaterialLibWidget::sizeHint() const { return QSize(400, height()); }

void MaterialLibWidget::InitView() {
    flow_list_ = new QListWidget(ui_->list_area_);
    beat_list_ = new QListWidget(ui_->list_area_);
    for (QListWidget* list : {beat_list_, flow_list_}) {
        list->setObjectName(list == beat_list_ ? QStringLiteral("accompaniment_list_")
                                               : QStringLiteral("rhythm_pattern_list_"));
        list->setStyleSheet(QLatin1String(kListStyle));
        // The panel keeps the selection itself in selected_row_, a single one across both lists,
        // where the widgets' own would be one per list.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        ui_->list_layout->addWidget(list);
    }
    // Each maker is bound to its list, because the list decides which layout MakeRow gives the
    // row.
    beat_rows_ = new LazyRowWidgets(beat_list_, MaterialDataItem::kRowHeight,
                                    [this](QListWidgetItem* item) { return MakeRow(item, beat_list_); });
    flow_rows_ = new LazyRowWidgets(flow_list_, MaterialDataItem::kRowHeight,
                                    [this](QListWidgetItem* item) { return MakeRow(item, flow_list_); });
    flow_list_->hide();

    ui_->beat_tab_->setText(tr("伴奏"));
    ui_->flow_tab_->setText(tr("节奏型"));
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    tabs_->addButton(ui_->beat_tab_, kBeatTab);
    tabs_->addButton(ui_->flow_tab_, kFlowTab);
    ui_->beat_tab_->setChecked(true);
    // idClicked answers to clicks and not to setChecked, so the starting tab is set by hand: the
    // pattern list hidden above, the search hint below.
    connect(tabs_, &QButtonGroup::idClicked, this, &MaterialLibWidget::ShowTab);

    ui_->search_widget_->SetPlaceholderText(tr("伴奏搜索"));
    // The filter reads search_text_ each time it runs, so a new text needs no new filter, only
    // another pass over the lists.
    filters_[kSearchFilter] = [this](QListWidgetItem*, const MaterialData& material) {
        return MatchSearchText(material, search_text_);
    };
    connect(ui_->search_widget_, &SingerSearchWidget::ChangeText, this, &MaterialLibWidget::SearchTextChanged);

    // The column header is the first item of its list and scrolls with it, so it must be added
    // before any material. It is a plain item that carries no material.
    for (QListWidget* list : {beat_list_, flow_list_}) {
        auto* header = new ItemTabWidget(list == beat_list_);
        auto* item = new QListWidgetItem(list);
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(header->size());
        list->setItemWidget(item, header);
    }
    InitPlayer();
}

void MaterialLibWidget::InitPlayer() {
    player_ = new QMediaPlayer(this);
    audio_output_ = new QAudioOutput(QMediaDevices::defaultAudioOutput(), player_);
    player_->setAudioOutput(audio_output_);
    // Positions go to current_row_, the row that last asked to play or stop, so older rows receive
    // no progress.
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (current_row_ != nullptr) {
            current_row_->SetProgress(static_cast<int>(position), static_cast<int>(player_->duration()));
        }
    });
    // A preview that plays to its end only needs its row reset, as the player has already stopped
    // by then.
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && current_row_ != nullptr) {
            current_row_->SetPlaying(false);
        } else if (status == QMediaPlayer::InvalidMedia) {
            StopUnplayablePreview();
        }
    });
    // One bad file may be reported both here and as InvalidMedia; a second pass through the stop
    // leaves the same state.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { StopUnplayablePreview(); });
}

// The row stays current, so a later play of another row still finds it and resets it.
void MaterialLibWidget::StopUnplayablePreview() {
    if (current_row_ != nullptr) {
        current_row_->SetPlaying(false);
    }
    player_->stop();
}

void MaterialLibWidget::InitData() { presenter_->RequestMaterialData(QString()); }

// The lists are hidden and shown, not rebuilt, so each keeps its scroll position and filtering. A
// running preview goes on across the switch, and a list that failed to load is asked for again.
void MaterialLibWidget::ShowTab(int id) {
    const bool beat = id == kBeatTab;
    ui_->search_widget_->SetPlaceholderText(beat ? tr("伴奏搜索") : tr("节奏型搜索"));
    beat_list_->setVisible(beat);
    flow_list_->setVisible(!beat);
    presenter_->RequestAgainIfFailed();
}

void MaterialLibWidget::AppendRows(QListWidget* list, const QList<std::shared_ptr<MaterialData>>& materials) {
    const QSize size = MaterialDataItem::RowSize(list == beat_list_);
    for (const auto& material : materials) {
        if (material == nullptr) {
            continue;
        }
        // The item is made without a list and handed over by addItem. Hiding works through the
        // list that holds the item, so setHidden has to come after that.
        auto* item = new MaterialRow(material);
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(size);
        list->addItem(item);
        // Rows that come while a search stands follow it.
        item->setHidden(!PassesFilters(item, *material));
    }
    // Runs once after the loop, when it is settled which of the new items are hidden.
    RowsOf(list)->MakeRowsInView();
}

// Header and attribution items hold no material and get null here, since their widgets were set
// directly.
QWidget* MaterialLibWidget::MakeRow(QListWidgetItem* item, QListWidget* list) {
    const MaterialRow* data = MaterialRow::Of(item);
    if (data == nullptr) {
        return nullptr;
    }
    // Made in the list, so the panel's sheet styles the row once, as it is built.
    auto* row = new MaterialDataItem(data->content(), list == beat_list_, list->viewport());
    connect(row, &MaterialDataItem::SelectChanged, this, &MaterialLibWidget::SelectChanged);
    connect(row, &MaterialDataItem::PlayStatus, this, &MaterialLibWidget::PlayStatusChanged);
    connect(row, &MaterialDataItem::PosChanged, this, &MaterialLibWidget::PlayPosChanged);
    return row;
}

LazyRowWidgets* MaterialLibWidget::RowsOf(const QListWidget* list) const {
    return list == beat_list_ ? beat_rows_ : flow_rows_;
}

// The pointer is borrowed from the item's shared one, so it must not be kept beyond the item's
// life.
const MaterialData* MaterialLibWidget::MaterialOf(QListWidgetItem* item) {
    const MaterialRow* row = MaterialRow::Of(item);
    return row != nullptr ? row->content().get() : nullptr;
}

MaterialDataItem* MaterialLibWidget::RowOf(QListWidgetItem* item) const {
    // Items without a material stop here, before their list is asked for a row widget.
    if (MaterialOf(item) == nullptr) {
        return nullptr;
    }
    return qobject_cast<MaterialDataItem*>(RowsOf(item->listWidget())->RowWidget(item));
}

// A material must pass every filter, and the first refusal settles it.
bool MaterialLibWidget::PassesFilters(QListWidgetItem* item, const MaterialData& material) const {
    for (const auto& filter : filters_) {
        if (!filter.second(item, material)) {
            return false;
        }
    }
    return true;
}

void MaterialLibWidget::LoadAccompaniments(const QList<std::shared_ptr<MaterialData>>& materials) {
    AppendRows(beat_list_, materials);
    // Added after the materials, so the attribution closes the list.
    auto* license = new MaterialLicenseWidget();
    auto* item = new QListWidgetItem(beat_list_);
    item->setFlags(Qt::NoItemFlags);
    item->setSizeHint(QSize(502, 86));
    beat_list_->setItemWidget(item, license);
}

void MaterialLibWidget::LoadRhythmPatterns(const QList<std::shared_ptr<MaterialData>>& materials) {
    AppendRows(flow_list_, materials);
}

// Each field is tested on its own, and one hit is enough. The tempo goes through TempoText, so the
// search reads the same digits the row shows.
bool MaterialLibWidget::MatchSearchText(const MaterialData& m, const QString& text) {
    const bool beat = m.type == QLatin1String("beat");
    if (!beat && m.type != QLatin1String("flow")) {
        return false;
    }
    if (Contains(m.title, text, Qt::CaseInsensitive) || Contains(MaterialDataItem::TempoText(m.bpm), text)) {
        return true;
    }
    if (beat) {
        return NumberContains(m.beat_x, text) || NumberContains(m.beat_y, text) ||
               Contains(m.tone, text, Qt::CaseInsensitive) || Contains(m.style, text, Qt::CaseInsensitive) ||
               Contains(m.author, text, Qt::CaseInsensitive);
    }
    if (NumberContains(m.bars, text)) {
        return true;
    }
    // Segments match one by one: for 4 and 16 the text "6" is found in the second.
    for (const int segment : m.segments) {
        if (NumberContains(segment, text)) {
            return true;
        }
    }
    return false;
}

// Both lists are filtered, not just the visible one, so the other tab is already right when it is
// opened.
void MaterialLibWidget::SearchTextChanged() {
    search_text_ = ui_->search_widget_->Text();
    FilterList(beat_list_);
    FilterList(flow_list_);
    presenter_->RequestAgainIfFailed();
}

void MaterialLibWidget::FilterList(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const MaterialRow* data = MaterialRow::Of(item);
        if (data == nullptr) {
            continue;  // the header and the attribution row always show
        }
        const bool shown = PassesFilters(item, *data->content());
        // Equal values mean the item is in the wrong state, for example hidden though it should
        // show. Items already right are left alone, which spares the list needless layout work.
        if (item->isHidden() == shown) {
            item->setHidden(!shown);
        }
    }
    // Filtering moves other items into view without any scrolling, so their widgets have to be
    // asked for here.
    RowsOf(list)->MakeRowsInView();
}

void MaterialLibWidget::SelectChanged(MaterialDataItem* item) {
    // Without this return a repeated press would select the row and then clear it again, as old
    // and new are the same.
    if (item == selected_row_) {
        return;
    }
    item->SetSelected(true);
    if (selected_row_ != nullptr) {
        selected_row_->SetSelected(false);
    }
    selected_row_ = item;
}

// Keeps at most one row in the playing look: a row that starts resets the one before it. A row
// asking to stop resets only itself.
void MaterialLibWidget::PlayStatusChanged(MaterialDataItem* item, bool play, QString path) {
    if (current_row_ != nullptr && play && item != current_row_) {
        current_row_->SetPlaying(false);
    }
    // The row becomes current before the source changes, so positions reported while the new file
    // loads go to it and not to the previous row.
    current_row_ = item;
    item->SetPlaying(play);
    if (play) {
        // The source is set again at each play and the pause sign stops the player, so a preview
        // starts from the beginning every time.
        player_->setSource(QUrl::fromLocalFile(path));
        player_->setPosition(0);
        player_->play();
    } else {
        player_->stop();
    }
}

void MaterialLibWidget::PlayPosChanged(float radio) {
    if (current_row_ != nullptr) {
        // The fraction becomes milliseconds: 0.25 of a preview lasting 200000 gives 50000. Before
        // any row has asked to play there is nothing to seek in.
        player_->setPosition(static_cast<qint64>(static_cast<float>(player_->duration()) * radio));
    }
}

}  // namespace quorvel
