#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMediaPlayer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "view/singer/singer_list_contract.h"

class QAbstractButton;
class QButtonGroup;
class QListWidgetItem;
class QTimer;

namespace quorvel {

class AISinger;
class ItemSingerListWidget;
class LazyRowWidgets;
class SingerListWidgetPresenter;
class SingerSampleCache;
class Ui_SingerListWidget;

// The singer library: one card per singer, filtered by category, by the
// favourites-only star and by the search text; it plays one singer's sample at
// a time and keeps the favourites in the settings.
class SingerListWidget : public QWidget, public SingerListContract::ViewInterface {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 258;
    // From the press until the sample sounds, fetch included.
    static constexpr int kPreviewWaitMs = 20000;

    explicit SingerListWidget(QWidget* parent = nullptr);
    ~SingerListWidget() override;

    void InitView() override;
    void InitData() override;
    void SetSingerList(const QList<std::shared_ptr<AISinger>>& singers) override;

    // Where the rap guide lights the default rap singer's card.
    QRect RapSingerGuideRect() const;
    // The guide's rectangle from P, the list area's position in the dock's parent,
    // and R, the rap singer card's rectangle on the screen.
    static QRect RapSingerGuideRect(const QPoint& list_position, const QRect& rap_singer_rect);

    // The card of a row, made now when it has none yet: cards are made as their
    // rows come into view.
    ItemSingerListWidget* CardAt(int row) const;
    // The card whose preview is current, or null.
    ItemSingerListWidget* playing_card() const { return playing_card_; }
    QMediaPlayer* player() const { return player_; }
    QString category() const { return category_; }

public slots:
    void PlayStatusChanged(quorvel::ItemSingerListWidget* item, bool play);
    void SlAllCollectedChanged(int state);
    void SlTextChanged();
    void SlSingerItemCollectStateChange(QString singer_id);
    void SlPreparedSingerAvatarSuccess(QString singer_id);
    void SlPreparedSingerTrackBgSuccess(QString singer_id);

private:
    using Filter = std::function<bool(const AISinger&)>;

    void InitPlayer();
    void BuildCategoryButtons(const QList<std::shared_ptr<AISinger>>& singers);
    void OnCategoryClicked(QAbstractButton* button);
    void OnMediaStatusChanged(QMediaPlayer::MediaStatus status);
    // Whether the play that just ended stopped far short of the length the
    // sample states (before half of it): a cut file the player took for whole.
    bool EndedFarShort() const;
    // The preview has ended by itself or cannot play: its card shows "play" again.
    void EndPreview();
    // As EndPreview, saying why in an error toast.
    void FailPreview(const QString& text);
    // No preview runs in the player, and none waits for a sample.
    void ResetPlayer();
    // The kept sample did not play: it goes, so the next press fetches it anew.
    void FailPlayback();
    // A preview that has not begun to sound by the bound ends with a toast.
    void OnPreviewWaitOver();
    // The current card waits for this sample.
    bool IsPendingSample(const QUrl& url) const;
    void OnSampleReady(const QUrl& url, const QString& path);
    QWidget* MakeCard(QListWidgetItem* item);
    // The card of the first row of the singer, when that card is made.
    ItemSingerListWidget* FirstCardOf(const QString& singer_id) const;

    std::unique_ptr<Ui_SingerListWidget> ui_;
    std::unique_ptr<SingerListWidgetPresenter> presenter_;
    LazyRowWidgets* cards_ = nullptr;
    std::map<int, Filter> filters_;
    QString search_text_;
    QButtonGroup* category_group_ = nullptr;
    QString category_;
    // The default rap singer's row; its rectangle is taken when the guide asks,
    // once the dock has laid the list out.
    QListWidgetItem* rap_singer_row_ = nullptr;
    QMediaPlayer* player_ = nullptr;
    SingerSampleCache* samples_ = nullptr;
    QTimer* preview_wait_ = nullptr;
    // How far the current play got: by the player's position and by the clock
    // since it began to play (a player without a sound device may run ahead).
    QElapsedTimer playing_clock_;
    qint64 furthest_position_ms_ = 0;
    // Not owned: a card once made lives as long as the panel.
    ItemSingerListWidget* playing_card_ = nullptr;
};

}  // namespace quorvel
