/*
 * Rotates through a list of events, showing each one's locally stored picture above a row of
 * indicators, and reports a click on the current event. `events_` and `indicators_` run in
 * parallel, so `current_index_` serves both. The timer and setAppEvents move on through ShowNext,
 * and changedAds(QLabel*) makes the switch. setAppEvents also requests the events' project
 * packages through ModelProvider, whose success signal leads to unpacking. The widget needs its
 * size before initWidget, and initWidget and initForm must run before events are set.
 */
#include "view/home/app_banner_widget.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "models/account/user_account.h"
#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "view/home/banner_project_files.h"

namespace quorvel {

namespace {

// Matches what initWidget puts below the picture: a layout spacing of 10 plus the indicator row of
// 4.
constexpr int kPictureBelowGap = 14;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 29;

}  // namespace

AppBannerWidget::AppBannerWidget(QWidget* parent) : QWidget(parent) {
    InitImageResources();
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepDownloadFailByNet, this, &AppBannerWidget::downFail);
    connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this, &AppBannerWidget::downSuccess);
}

AppBannerWidget::~AppBannerWidget() {
    if (timer_ != nullptr && timer_->isActive()) {
        timer_->stop();
    }
}

void AppBannerWidget::initWidget() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);

    widgetBg_ = new QWidget(this);
    widgetBg_->setObjectName(QStringLiteral("widgetBg"));
    // A plain widget paints its style sheet's picture only when asked to.
    widgetBg_->setAttribute(Qt::WA_StyledBackground);
    // Takes the widget's size at this moment and fixes it, so a later resize of the banner does
    // not reach the picture.
    widgetBg_->setFixedSize(width(), height() - kPictureBelowGap);
    widgetBg_->installEventFilter(this);
    widgetBg_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(widgetBg_);

    indicator_parent_widget_ = new QWidget(this);
    indicator_parent_widget_->setObjectName(QStringLiteral("indicator_parent_widget"));
    indicator_parent_widget_->setFixedSize(width(), 4);
    auto* indicator_layout = new QHBoxLayout(indicator_parent_widget_);
    indicator_layout->setSpacing(6);
    indicator_layout->setContentsMargins(0, 0, 0, 0);
    indicator_layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(indicator_parent_widget_);

    auto* picture_layout = new QVBoxLayout(widgetBg_);
    picture_layout->setSpacing(0);
    picture_layout->setAlignment(Qt::AlignBottom);
    // The left margin centres the button: in a picture 500 wide it is (500 - 130) / 2 = 185. The
    // bottom margin of 30 lifts it off the edge.
    picture_layout->setContentsMargins((widgetBg_->width() - kButtonWidth) / 2, 0, 0, 30);
    details_btn_ = new QPushButton(QStringLiteral("点此了解详情 >>"), widgetBg_);
    details_btn_->setObjectName(QStringLiteral("details_btn"));
    details_btn_->setFixedSize(kButtonWidth, kButtonHeight);
    details_btn_->setCursor(Qt::PointingHandCursor);
    details_btn_->setStyleSheet(QStringLiteral(
        "QPushButton{font-weight:bold;font-style:italic;color:white;background-color:#EB612B;"
        "background-image:url(:img/home/advert_click_background);background-position:center;"
        "border:none;border-radius:10px;}"));
    picture_layout->addWidget(details_btn_);
    connect(details_btn_, &QPushButton::clicked, this, &AppBannerWidget::ReportCurrentEvent);
}

// Sets the defaults and starts the rotation. It overwrites interval, indicator size and style, so
// the setters take lasting effect only when called after it.
void AppBannerWidget::initForm() {
    interval_ = 3000;
    indicator_size_ = QSize(4, 4);
    style_ = PictureIndicators;
    current_index_ = 0;
    timer_ = new QTimer(this);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&AppBannerWidget::changedAds));
    timer_->start();
}

// Wraps to 0 after the last event, and an index of -1 also leads to 0. With three events the order
// is 0, 1, 2, 0. An empty list gives 0 too, which is no valid index, so callers check for events
// before ShowNext.
int AppBannerWidget::NextIndex() const { return current_index_ < events_.size() - 1 ? current_index_ + 1 : 0; }

void AppBannerWidget::ShowNext() { changedAds(indicators_.at(NextIndex())); }

void AppBannerWidget::changedAds() {
    if (!events_.isEmpty()) {
        ShowNext();
    }
}

QString AppBannerWidget::IndicatorStyle(bool current) const {
    switch (style_) {
    case ColorIndicators:
        return current ? QStringLiteral("QLabel{background:#084279;}") : QStringLiteral("QLabel{background:#4380A8;}");
    case NumberIndicators:
        return current ? QStringLiteral("QLabel{color:#FFFFFF;background:#0C7FC8;}")
                       : QStringLiteral("QLabel{color:#FFFFFF;background:rgba(0,0,0,40);}");
    case PictureIndicators:
        return QStringLiteral("QLabel{border:none;image:url(%1);}")
            .arg(current ? QLatin1String(":/img/tips/indicator1_check") : QLatin1String(":/img/tips/indicator1_uncheck"));
    }
    // Reached only when `style_` holds none of the values handled above.
    return QString();
}

// Makes `lab` the current indicator and shows the picture of the event at the same index. A label
// that is not in the list gives index -1, which clears the picture.
void AppBannerWidget::changedAds(QLabel* lab) {
    // With a single event there is nothing to tell apart, so its indicator keeps its plain look.
    if (events_.size() > 1) {
        for (QLabel* indicator : indicators_) {
            indicator->setStyleSheet(IndicatorStyle(indicator == lab));
        }
    }
    current_index_ = indicators_.indexOf(lab);
    QString file;
    if (current_index_ >= 0 && !events_.at(current_index_).image.isEmpty()) {
        file = UserAccount::LocalImagePath(events_.at(current_index_).image);
    }
    if (!file.isEmpty() && QFile::exists(file)) {
        // One arg() call fills both places of %1, so the hover rule shows the same picture and
        // only adds a border.
        widgetBg_->setStyleSheet(QStringLiteral("QWidget#widgetBg:hover{image:url(%1); border: 0.5px solid white;}"
                                                "QWidget#widgetBg{image:url(%1);}")
                                     .arg(file));
    } else {
        // Without this, an event whose picture is not on disk would appear under the picture of
        // the event before it.
        widgetBg_->setStyleSheet(QStringLiteral("QWidget#widgetBg{image:url(none);}"));
    }
}

void AppBannerWidget::ReportCurrentEvent() {
    if (!events_.isEmpty() && current_index_ >= 0 && current_index_ < events_.size()) {
        emit SnAppBannerClick(events_.at(current_index_));
    }
}

// The picture is a plain widget without a clicked signal, so its presses are caught here. A left
// press on the details button is taken by the button itself and reported through its own signal,
// not twice.
bool AppBannerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widgetBg_ && event->type() == QEvent::MouseButtonPress) {
        ReportCurrentEvent();
    }
    return QWidget::eventFilter(watched, event);
}

// Requests an event's package unless a copy with the announced MD5 is already on disk. A copy with
// a different MD5 is removed first and then fetched anew.
void AppBannerWidget::startDown(AppEventInfo uri) {
    if (uri.qvp_uri.isEmpty()) {
        return;
    }
    const QString zip = BannerProjectFiles::ZipPath(uri.qvp_name);
    if (zip.isEmpty()) {
        return;
    }
    if (QFile::exists(zip)) {
        if (FileUtil::FileMd5Equals(zip, uri.qvp_md5)) {
            return;
        }
        QFile::remove(zip);
    }
    // The package name goes along as the last argument, and downSuccess compares it with the
    // events to find the one a finished download belongs to.
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(
        uri.qvp_uri, zip, NetworkProvider::kDownloadEventProject, uri.qvp_name);
}

void AppBannerWidget::downSuccess(QString, QString, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id) {
    // The provider is shared, so other kinds of download are announced here as well and must be
    // passed over.
    if (type != NetworkProvider::kDownloadEventProject) {
        return;
    }
    // Only a package one of our events announced is unpacked, checked against its MD5.
    for (const AppEventInfo& event : events_) {
        if (!event.qvp_uri.isEmpty() && event.qvp_name == hash_id) {
            const QString zip = BannerProjectFiles::ZipPath(hash_id);
            if (!zip.isEmpty()) {
                BannerProjectFiles::Unpack(zip, event.qvp_md5);
            }
            return;
        }
    }
}

// A failed download is retried by the next setAppEvents: the zip is then missing.
void AppBannerWidget::downFail(QString, QString, NetworkProvider::DOWNLOAD_TYPE, QString) {}

void AppBannerWidget::setInterval(int interval) {
    if (interval == interval_) {
        return;
    }
    interval_ = interval;
    if (timer_ != nullptr) {  // before initForm there is no timer yet
        timer_->setInterval(interval_);
    }
}

// Sets the size of the indicators, not of the banner; those already shown are resized at once, and
// later ones get it in setAppEvents.
void AppBannerWidget::setBannerFixedSize(QSize bannerFixedSize) {
    if (bannerFixedSize == indicator_size_) {
        return;
    }
    indicator_size_ = bannerFixedSize;
    for (QLabel* indicator : indicators_) {
        indicator->setFixedSize(indicator_size_);
    }
}

// Changes the style for the indicators to come. Numbers are written only when setAppEvents builds
// the labels, while the other two styles clear any text from the present ones. The matching style
// sheet follows with the next switch of events.
void AppBannerWidget::setBannerStyle(BannerStyle bannerStyle) {
    if (bannerStyle == style_) {
        return;
    }
    style_ = bannerStyle;
    if (style_ == NumberIndicators) {
        return;
    }
    for (QLabel* indicator : indicators_) {
        indicator->clear();
    }
}

void AppBannerWidget::setAppEvents(QList<AppEventInfo> events) {
    events_ = std::move(events);
    // Deleting the labels also takes them out of the layout; the list is cleared right after, so
    // no dangling pointer is left in it.
    qDeleteAll(indicators_);
    indicators_.clear();
    for (int i = 0; i < events_.size(); ++i) {
        auto* indicator = new QLabel(indicator_parent_widget_);
        indicator_parent_widget_->layout()->addWidget(indicator);
        // An invalid size, as a default QSize is, leaves the label to size itself.
        if (indicator_size_.isValid()) {
            indicator->setFixedSize(indicator_size_);
        }
        indicator->setAlignment(Qt::AlignCenter);
        if (style_ == NumberIndicators) {
            indicator->setText(QString::number(i + 1));
        }
        indicators_.append(indicator);
        startDown(events_.at(i));
    }
    // Runs after the loop because ShowNext picks from the finished indicator list, which must hold
    // one label for each event.
    if (!events_.isEmpty()) {
        ShowNext();
    }
}

}  // namespace quorvel
