#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace quorvel {

class AISinger;

// The painted background of a singer card: a rounded panel that lightens under
// the mouse, the singer's track-background picture and, for a singer whose
// first status has a label, a corner ribbon with that label.
class ItemSingerListBg : public QWidget {
    Q_OBJECT
public:
    explicit ItemSingerListBg(QWidget* parent = nullptr);

    void SetSinger(const std::shared_ptr<AISinger>& singer);
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The singer's background picture file. Finding it asks the file system
    // (the data folder), so it is found again only when the picture's id changes.
    const QString& BackgroundPath();

    std::shared_ptr<AISinger> singer_;
    QString background_id_;
    QString background_path_;
    bool background_found_ = false;
    bool hovered_ = false;
};

}  // namespace quorvel
