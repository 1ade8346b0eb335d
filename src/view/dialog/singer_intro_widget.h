#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace quorvel {

class AISinger;
class Ui_SingerIntroWidget;

// The pop-up card that introduces one singer: name, tags, introduction, the
// large head image, a preview toggle and a link to the singer's artist page. It
// plays nothing itself: the toggle reports through SlSingerIntroPlay and
// SlSingerIntroStop. Closes when the user clicks elsewhere; deleted when closed.
class SingerIntroWidget : public QWidget {
    Q_OBJECT
public:
    SingerIntroWidget(const std::shared_ptr<AISinger>& singer, QWidget* parent = nullptr);
    // A card closed while playing reports the stop, so the preview ends with it.
    ~SingerIntroWidget() override;

    bool is_playing() const { return playing_; }

public slots:
    // The preview ended elsewhere: show the stopped state, report nothing.
    void StStop();

signals:
    void SlSingerIntroPlay();
    void SlSingerIntroStop();

private:
    void TogglePlay();
    void ShowPlayIcon(bool playing);

    std::unique_ptr<Ui_SingerIntroWidget> ui_;
    QString artist_url_;
    bool playing_ = false;
};

}  // namespace quorvel
