/*
 * Fills the singer panel with category buttons and cards, hides the rows that fail a filter, and
 * plays one sample at a time. InitData sets the filters and asks the presenter for the singers,
 * which come back through SetSingerList; category, star and search changes all end in
 * SlAllCollectedChanged. A play press runs through PlayStatusChanged to the sample cache,
 * OnSampleReady gives the file to the player, and its end, an error or the timeout leads to
 * EndPreview. playing_card_ ties these steps together: samples and fetch failures for another
 * address are ignored.
 */
#include "view/singer/singer_list_widget.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMediaDevices>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "models/network/http/http_limits.h"
#include "models/singer/singer_handle.h"
#include "resources/img/image_resources.h"
#include "ui_singer_list_widget.h"
#include "util/singleton.h"
#include "view/common/lazy_row_widgets.h"
#include "view/common/qv_toast.h"
#include "view/singer/item_singer_list_widget.h"
#include "view/singer/singer_categories.h"
#include "view/singer/singer_list_widget_presenter.h"
#include "view/singer/singer_sample_cache.h"
#include "view/track/track_state.h"
#include "works/singer/ai_singer.h"

namespace quorvel {
namespace {

constexpr int kButtonsPerRow = 6;
constexpr int kSingerCardWidth = 228;
constexpr int kSingerCardHeight = 64;

// Set on each button: the rows' own style would otherwise override a shared one.
const char kCategoryButtonStyle[] =
    "QRadioButton{background-color:#101216;color:#E9E9E9;font-size:9px;border:1px solid #5B5D60;"
    "border-radius:2px;spacing:0px;padding-left:5px;}"
    // A borderless zero-sized indicator is left to the style, which draws a dot.
    "QRadioButton::indicator{width:0px;height:0px;border:none;image:none;}"
    "QRadioButton:hover{background-color:#5B5D60;color:#E9E9E9;border:none;}"
    "QRadioButton:checked{background-color:#E9E9E9;color:#101216;border:none;}";

// A row of the list: the singer its card is made from, and what the filters read.
using SingerRow = ContentListRow<std::shared_ptr<AISinger>>;

// filters_ is a std::map, so a row is tested in this order, and the first filter that fails ends
// the test.
enum FilterKey { kCategoryFilter = 0, kFavouritesFilter = 1, kSearchFilter = 2 };

// Samples come from the catalogue: only web addresses are played, so a reply
// cannot point the player at the user's own files.
bool PlayableSample(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

SingerListWidget::SingerListWidget(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui_SingerListWidget>()),
      category_(QString::fromUtf8(singer_categories::kAll)) {
    InitImageResources();
    ui_->setupUi(this);
    // The cards' look, parsed once here instead of once per card.
    QListWidget* list = ui_->singer_list_widget_;
    list->setStyleSheet(list->styleSheet() + ItemSingerListWidget::CardStyleSheet());
    cards_ = new LazyRowWidgets(list, kSingerCardHeight, [this](QListWidgetItem* item) { return MakeCard(item); });
    setAttribute(Qt::WA_StyledBackground);
    ui_->widget_4->setAttribute(Qt::WA_StyledBackground);
    presenter_ = std::make_unique<SingerListWidgetPresenter>(this);
    presenter_->InitSn();
    InitPlayer();
}

SingerListWidget::~SingerListWidget() {
    // The player and the cards (an open introduction card reports its stop while
    // it goes) are deleted after this body: they must not reach a half-gone panel.
    disconnect(player_, nullptr, this, nullptr);
    // Naming the panel as receiver also cuts the lambdas, since they were connected with it as
    // their context.
    disconnect(samples_, nullptr, this, nullptr);
    QListWidget* list = ui_->singer_list_widget_;
    for (int row = 0; row < list->count(); ++row) {
        if (QWidget* card = list->itemWidget(list->item(row))) {
            disconnect(card, nullptr, this, nullptr);
        }
    }
}

void SingerListWidget::InitView() {
    ui_->empty_collection_lb_->hide();
    connect(ui_->search_singer_widget_, &SearchBox::ChangeText, this, &SingerListWidget::SlTextChanged);
    connect(ui_->all_collected_cb_, &QCheckBox::stateChanged, this, &SingerListWidget::SlAllCollectedChanged);
    SingerHandle* handle = Singleton<SingerHandle>::Instance();
    connect(handle, &SingerHandle::SnPreparedSingerAvatarSuccess, this,
            &SingerListWidget::SlPreparedSingerAvatarSuccess);
    connect(handle, &SingerHandle::SnPreparedSingerTrackBgSuccess, this,
            &SingerListWidget::SlPreparedSingerTrackBgSuccess);
}

void SingerListWidget::InitData() {
    // The filters read category_, the star box and search_text_ at the moment a row is tested, so
    // a change needs only another pass, not new filters. They are set before LoadData, which may
    // call SetSingerList before it returns.
    filters_[kCategoryFilter] = [this](const AISinger& singer) {
        return singer_categories::InCategory(singer, category_);
    };
    filters_[kFavouritesFilter] = [this](const AISinger& singer) {
        return !ui_->all_collected_cb_->isChecked() || singer.is_collected();
    };
    filters_[kSearchFilter] = [this](const AISinger& singer) {
        return singer_categories::MatchesSearch(singer, search_text_);
    };
    presenter_->LoadData();
}

void SingerListWidget::SetSingerList(const QList<std::shared_ptr<AISinger>>& singers) {
    BuildCategoryButtons(singers);
    QListWidget* list = ui_->singer_list_widget_;
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setSpacing(6);
    const QString rap_singer_id = QString::fromLatin1(TrackState::kDefaultRapSingerId);
    for (const auto& singer : singers) {
        auto* row = new SingerRow(singer);
        row->setSizeHint(QSize(kSingerCardWidth, kSingerCardHeight));
        list->addItem(row);
        if (singer->id() == rap_singer_id) {
            rap_singer_row_ = row;
        }
    }
    cards_->MakeRowsInView();
}

QWidget* SingerListWidget::MakeCard(QListWidgetItem* item) {
    const SingerRow* row = SingerRow::Of(item);
    if (row == nullptr) {
        return nullptr;
    }
    // Made from the singer's record now, so a card made late shows the star as it is.
    auto* card = new ItemSingerListWidget(row->content(), ui_->singer_list_widget_->viewport());
    card->FillContent();
    connect(card, &ItemSingerListWidget::SnSingerItemCollectStateChange, this,
            &SingerListWidget::SlSingerItemCollectStateChange);
    connect(card, &ItemSingerListWidget::PlayStatus, this, &SingerListWidget::PlayStatusChanged);
    return card;
}

// Lays the buttons out six to a row, each button's id in the group being its index in names: ids 0
// to 5 fill the first row and id 6 opens the second. It relies on running once, since
// tag_container can hold only one layout.
void SingerListWidget::BuildCategoryButtons(const QList<std::shared_ptr<AISinger>>& singers) {
    category_group_ = new QButtonGroup(this);
    category_group_->setExclusive(true);
    auto* rows = new QVBoxLayout(ui_->tag_container);
    // A full row of six is 241 px wide: narrower side margins keep the last
    // button's edge inside the 240 px area.
    rows->setContentsMargins(4, 6, 0, 6);
    rows->setSpacing(5);
    QHBoxLayout* row_layout = nullptr;
    const QStringList names = singer_categories::CategoryNames(singers);
    for (int i = 0; i < names.size(); ++i) {
        if (i % kButtonsPerRow == 0) {
            auto* row = new QWidget(ui_->tag_container);
            row->setAttribute(Qt::WA_StyledBackground);
            row->setStyleSheet(QStringLiteral("border:none;background-color:#101216;"));
            row_layout = new QHBoxLayout(row);
            row_layout->setContentsMargins(0, 0, 0, 0);
            row_layout->setSpacing(5);
            row_layout->setAlignment(Qt::AlignLeft);
            row_layout->addStretch();
            rows->addWidget(row);
        }
        auto* button = new QRadioButton(singer_categories::ButtonText(names[i]), row_layout->parentWidget());
        button->setAutoRepeat(false);
        // Auto-exclusion works only among siblings, and each row is a parent of its own;
        // category_group_ is what makes the buttons exclusive across rows.
        button->setAutoExclusive(false);
        button->setFixedSize(singer_categories::ButtonWidth(names[i]), 18);
        button->setStyleSheet(QString::fromLatin1(kCategoryButtonStyle));
        category_group_->addButton(button, i);
        // Goes in just before the trailing stretch, which keeps the order: the first button gets
        // index 0 (count 1), the second index 1 (count 2).
        row_layout->insertWidget(row_layout->count() - 1, button);
    }
    connect(category_group_, &QButtonGroup::buttonClicked, this, &SingerListWidget::OnCategoryClicked);
    // Checking in code does not emit buttonClicked, so no filter pass runs here. Button 0 is kAll,
    // which matches the category_ set in the constructor.
    category_group_->button(0)->setChecked(true);
}

void SingerListWidget::OnCategoryClicked(QAbstractButton* button) {
    if (button->isChecked()) {
        category_ = singer_categories::NameOfButtonText(button->text());
        for (QAbstractButton* other : category_group_->buttons()) {
            if (other != button) {
                other->setChecked(false);
            }
        }
    }
    SlAllCollectedChanged(0);
}

ItemSingerListWidget* SingerListWidget::CardAt(int row) const {
    return qobject_cast<ItemSingerListWidget*>(cards_->RowWidget(ui_->singer_list_widget_->item(row)));
}

// Searches the rows in list order and, unlike CardAt, makes no card. Null means either that no row
// has this id or that its first row has no card yet; callers skip both.
ItemSingerListWidget* SingerListWidget::FirstCardOf(const QString& singer_id) const {
    QListWidget* list = ui_->singer_list_widget_;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const SingerRow* data = SingerRow::Of(item);
        if (data != nullptr && data->content()->id() == singer_id) {
            // A card not made yet loads its pictures when it is.
            return qobject_cast<ItemSingerListWidget*>(list->itemWidget(item));
        }
    }
    return nullptr;
}

// Runs the rows through the filters and shows or hides each one. The category and search handlers
// call it too: the state passed in is ignored and the box is read directly.
void SingerListWidget::SlAllCollectedChanged(int) {
    QListWidget* list = ui_->singer_list_widget_;
    bool all_hidden = true;
    for (int row = 0; row < list->count(); ++row) {
        const SingerRow* data = SingerRow::Of(list->item(row));
        bool passes = data != nullptr;
        for (auto it = filters_.cbegin(); passes && it != filters_.cend(); ++it) {
            passes = it->second(*data->content());
        }
        // Hiding an already hidden row still costs a relayout: only changes are passed on.
        if (list->isRowHidden(row) == passes) {
            list->setRowHidden(row, !passes);
        }
        all_hidden = all_hidden && !passes;
    }
    // A category or search without a match does not bring the label up unless the favourites box
    // is checked. With no rows at all all_hidden stays true, so the checked box then shows it.
    ui_->empty_collection_lb_->setVisible(ui_->all_collected_cb_->isChecked() && all_hidden);
    // Hiding rows can move others into view that have no card yet.
    cards_->MakeRowsInView();
}

void SingerListWidget::SlTextChanged() {
    search_text_ = ui_->search_singer_widget_->Text();
    SlAllCollectedChanged(0);
}

void SingerListWidget::SlSingerItemCollectStateChange(QString singer_id) {
    presenter_->SaveSingerCollectState(singer_id);
}

void SingerListWidget::SlPreparedSingerAvatarSuccess(QString singer_id) {
    if (ItemSingerListWidget* card = FirstCardOf(singer_id)) {
        card->LoadAvatar();
    }
}

void SingerListWidget::SlPreparedSingerTrackBgSuccess(QString singer_id) {
    if (ItemSingerListWidget* card = FirstCardOf(singer_id)) {
        card->update();
    }
}

void SingerListWidget::InitPlayer() {
    player_ = new QMediaPlayer(this);
    auto* output = new QAudioOutput(QMediaDevices::defaultAudioOutput(), player_);
    player_->setAudioOutput(output);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &SingerListWidget::OnMediaStatusChanged);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        // Started once per preview: a valid clock is left running when playback pauses and
        // resumes, and ResetPlayer invalidates it for the next preview.
        if (state == QMediaPlayer::PlayingState && !playing_clock_.isValid()) {
            playing_clock_.start();
        }
    });
    connect(player_, &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { furthest_position_ms_ = std::max(furthest_position_ms_, position); });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] {
        // A source let go of may still report: it is no preview's any more.
        if (!player_->source().isEmpty()) {
            FailPlayback();
        }
    });
    preview_wait_ = new QTimer(this);
    preview_wait_->setSingleShot(true);
    connect(preview_wait_, &QTimer::timeout, this, &SingerListWidget::OnPreviewWaitOver);
    samples_ = new SingerSampleCache(this);
    connect(samples_, &SingerSampleCache::SnReady, this, &SingerListWidget::OnSampleReady);
    connect(samples_, &SingerSampleCache::SnFailed, this, [this](const QUrl& url) {
        if (IsPendingSample(url)) {
            FailPreview(tr("试听音频获取失败"));
        }
    });
}

// The address is parsed in the same mode as in PlayStatusChanged, because the cache hands back the
// QUrl given to Fetch and the two must compare equal.
bool SingerListWidget::IsPendingSample(const QUrl& url) const {
    return playing_card_ != nullptr && QUrl(playing_card_->Singer()->sample_audio_url(), QUrl::TolerantMode) == url;
}

void SingerListWidget::OnSampleReady(const QUrl& url, const QString& path) {
    if (IsPendingSample(url)) {
        player_->setSource(QUrl::fromLocalFile(path));
        player_->play();
    }
}

void SingerListWidget::ResetPlayer() {
    preview_wait_->stop();
    player_->stop();
    // The player ignores the source it has: a sample fetched anew to the same
    // file must find it empty to be loaded again.
    player_->setSource(QUrl());
    samples_->Forget();
    playing_clock_.invalidate();
    // Cleared after stop(), so a position reported while stopping does not count toward the next
    // play.
    furthest_position_ms_ = 0;
}

// The address is read from playing_card_, so the file has to be dropped before FailPreview, which
// ends in EndPreview clearing that pointer. Drop leaves the file alone while its fetch is still
// running.
void SingerListWidget::FailPlayback() {
    if (playing_card_ != nullptr) {
        samples_->Drop(QUrl(playing_card_->Singer()->sample_audio_url(), QUrl::TolerantMode));
    }
    FailPreview(tr("试听音频播放失败"));
}

// The stage reached decides the outcome: while a fetch is running only the preview fails,
// otherwise the kept file is taken as unplayable and dropped as well.
void SingerListWidget::OnPreviewWaitOver() {
    if (samples_->Fetching()) {
        FailPreview(tr("试听音频获取失败"));
    } else {
        FailPlayback();
    }
}

// One bad sample can be reported both as an error and as InvalidMedia. The first report clears
// playing_card_, so a second shows no toast and EndPreview returns at once.
void SingerListWidget::FailPreview(const QString& text) {
    if (playing_card_ != nullptr) {
        ShowToast(text, kToastError);
    }
    EndPreview();
}

// Moves the preview to the reporting card, or stops it. Going from card A to card B, A is stopped,
// B becomes current, the player is emptied and B's sample is fetched. With play false it ends
// after the reset, and playing_card_ still points at the stopped card.
void SingerListWidget::PlayStatusChanged(ItemSingerListWidget* item, bool play) {
    if (playing_card_ != nullptr && playing_card_ != item) {
        playing_card_->StopAudition();
    }
    // Must be set before Fetch, which can emit SnReady before it returns: OnSampleReady accepts a
    // sample only for the current card.
    playing_card_ = item;
    ResetPlayer();
    if (!play) {
        return;
    }
    const QUrl sample(item->Singer()->sample_audio_url(), QUrl::TolerantMode);
    if (PlayableSample(sample)) {
        // Played once it is on disk (at once when fetched before).
        preview_wait_->start(HttpLimits::Effective(kPreviewWaitMs));
        // The wait is started first because a sample already on disk reaches the player inside
        // this call, and loading it stops the timer. A timer started afterwards could run on and
        // end a preview that plays well.
        samples_->Fetch(sample);
    } else {
        // Nothing to play: the toggle goes back to "play" once this click is handled.
        QMetaObject::invokeMethod(this, &SingerListWidget::EndPreview, Qt::QueuedConnection);
    }
}

void SingerListWidget::OnMediaStatusChanged(QMediaPlayer::MediaStatus status) {
    const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
                        status == QMediaPlayer::BufferedMedia;
    // ResetPlayer empties the source, so a loaded status without a source belongs to no preview
    // and must not stop the wait of the next one.
    if (loaded && !player_->source().isEmpty()) {
        preview_wait_->stop();  // the player has the sample; it ends or reports
    } else if (status == QMediaPlayer::EndOfMedia) {
        // A cut file can finish with EndOfMedia as well, so the length reached decides whether the
        // kept file is dropped.
        if (EndedFarShort()) {
            FailPlayback();
        } else {
            EndPreview();
        }
    } else if (status == QMediaPlayer::InvalidMedia && !player_->source().isEmpty()) {
        FailPlayback();
    }
}

// Takes the furthest of three measures, so a play counts as cut only when all of them fall short.
// With a stated length of 10000 ms, 3000 ms reached is below 5000 and gives true, while 5000 gives
// false. Without a stated length (0) the answer is false.
bool SingerListWidget::EndedFarShort() const {
    const qint64 reached = std::max({furthest_position_ms_, player_->position(),
                                     playing_clock_.isValid() ? playing_clock_.elapsed() : qint64(0)});
    const qint64 stated = player_->duration();
    return stated > 0 && reached < stated / 2;
}

void SingerListWidget::EndPreview() {
    if (playing_card_ == nullptr) {
        return;
    }
    playing_card_->StopAudition();
    ResetPlayer();
    // PlayStatusChanged stores the card that reports to it, so the pointer is cleared last, in
    // case the stop itself is reported back.
    playing_card_ = nullptr;
}

// Without the rap singer's row the card stays a null rectangle, and the result shrinks to 12 by 10
// px at the top of the list area.
QRect SingerListWidget::RapSingerGuideRect() const {
    QRect card;
    if (rap_singer_row_ != nullptr) {
        const QListWidget* list = ui_->singer_list_widget_;
        const QRect row = list->visualItemRect(rap_singer_row_);
        // The row relative to the list area, so that adding the area's place in the
        // window gives the card in the window (global corners would count the
        // window's own place on the screen as well).
        const QWidget* area = ui_->widget_3;
        card = QRect(area->mapFromGlobal(list->viewport()->mapToGlobal(row.topLeft())),
                     area->mapFromGlobal(list->viewport()->mapToGlobal(row.bottomRight())));
    }
    // The list area's place is mapped into the frame's parent and then, when the panel has a
    // parent, into the coordinates of that parent's own parent.
    QPoint list_position = ui_->singer_list_frame_->mapToParent(ui_->widget_3->pos());
    if (const QWidget* dock = parentWidget()) {
        list_position = dock->mapToParent(list_position);
    }
    return RapSingerGuideRect(list_position, card);
}

// The left edge is fixed at 12, and the card gets 5 px above and below. With the list at y 200 and
// a 228 by 64 card at top 80, the result is x 12, y 275, width 240, height 74.
QRect SingerListWidget::RapSingerGuideRect(const QPoint& list_position, const QRect& rap_singer_rect) {
    return QRect(12, list_position.y() + rap_singer_rect.top() - 5, rap_singer_rect.width() + 12,
                 rap_singer_rect.height() + 10);
}

}  // namespace quorvel
