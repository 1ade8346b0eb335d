#pragma once

#include <QPointF>
#include <QWidget>

#include <memory>

namespace quorvel {

class AISinger;
class Ui_ItemSingerListWidget;

// One singer of the singer library: avatar, name, style tags, licence badge,
// and the preview and favourite toggles. A click opens the singer's card, a
// double click adds a track for the singer, and a drag carries the singer's id
// (SingerHeadItem::kSingerMime) to the track heads. It plays nothing: previews are asked for
// with PlayStatus, favourites reported with SnSingerItemCollectStateChange.
class ItemSingerListWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntroDelayMs = 100;
    // How far right of and below the click the introduction card opens, at least.
    static constexpr int kIntroGap = 12;

    // A card made on its own carries CardStyleSheet(); a card made in a parent
    // takes it from there (the library's list holds it once for all cards).
    ItemSingerListWidget(const std::shared_ptr<AISinger>& singer, QWidget* parent = nullptr);
    ~ItemSingerListWidget() override;

    // Name, avatar, star and style line, and the toggles' wiring; once, before
    // the card goes into the list.
    void FillContent();
    // Again when the avatar's download has finished.
    void LoadAvatar();
    // The preview of this card ended or was taken over.
    void StopAudition();
    const std::shared_ptr<AISinger>& Singer() const { return singer_; }

    // The style sheet of a card's parts, by their object names.
    static QString CardStyleSheet();
    // The licence badge's tool-tip for a singer (no metadata: the default text).
    static QString LicenseTipText(const AISinger& singer);
    // The style line: the tags joined by " | ".
    static QString StyleText(const AISinger& singer);

signals:
    void SnSingerItemCollectStateChange(QString singer_id);
    void PlayStatus(quorvel::ItemSingerListWidget* item, bool play);
    void SlPlayFinished();

public slots:
    void OnStarBoxStateChanged(int state);
    void OnAuditionChanged(int state);
    void ShowSingerIntroDialog();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartDrag(const QPoint& at);
    // The double click: closes the card its first click opened, adds the track.
    void AddTrack();
    // The introduction card's play button: the preview toggle shows it.
    void SetAuditionPlaying(bool play);

    std::unique_ptr<Ui_ItemSingerListWidget> ui_;
    std::shared_ptr<AISinger> singer_;
    // (0, 0): no press waits for a click or a drag.
    QPointF press_position_;
    // Where the last click came up, on the screen: the introduction card opens beside it.
    QPointF click_position_;
    bool intro_pending_ = false;
};

}  // namespace quorvel
