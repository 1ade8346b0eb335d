#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include "models/network/app_update_info.h"
#include "models/network/network_provider.h"

class QLabel;
class QPushButton;
class QTimer;

namespace quorvel {

// The news carousel: one event picture at a time with a row of indicators under
// it, changing every interval, and a details button over the picture. A press
// on the picture or the button reports the current event; the owner decides
// what it opens. Events that bring a project get their package downloaded and
// unpacked into the banner project folder.
class AppBannerWidget : public QWidget {
    Q_OBJECT
public:
    enum BannerStyle {
        ColorIndicators = 0,
        NumberIndicators = 1,
        PictureIndicators = 2,
    };
    Q_ENUM(BannerStyle)

    explicit AppBannerWidget(QWidget* parent = nullptr);
    ~AppBannerWidget() override;

    int current_index() const { return current_index_; }
    const QList<AppEventInfo>& events() const { return events_; }
    const QList<QLabel*>& indicators() const { return indicators_; }
    int interval() const { return interval_; }
    QTimer* timer() const { return timer_; }
    QWidget* picture_area() const { return widgetBg_; }
    QPushButton* details_button() const { return details_btn_; }

signals:
    void SnAppBannerClick(quorvel::AppEventInfo info);

public slots:
    void initWidget();
    void initForm();
    void changedAds();
    void changedAds(QLabel* lab);
    void downSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void downFail(QString url, QString err_msg, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void startDown(quorvel::AppEventInfo uri);
    void setInterval(int interval);
    void setBannerFixedSize(QSize bannerFixedSize);
    void setBannerStyle(quorvel::AppBannerWidget::BannerStyle bannerStyle);
    void setAppEvents(QList<quorvel::AppEventInfo> events);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The index after the current one, wrapping; only with at least one event.
    int NextIndex() const;
    void ShowNext();
    void ReportCurrentEvent();
    QString IndicatorStyle(bool current) const;

    int interval_ = 0;
    QSize indicator_size_;
    BannerStyle style_ = ColorIndicators;
    QList<AppEventInfo> events_;
    int current_index_ = 0;
    QTimer* timer_ = nullptr;
    QList<QLabel*> indicators_;
    QWidget* widgetBg_ = nullptr;
    QWidget* indicator_parent_widget_ = nullptr;
    QPushButton* details_btn_ = nullptr;
};

}  // namespace quorvel
