#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QString>

namespace quorvel {

// Checkable controls of the track head that show one picture when checked and
// another when not. They paint the cached pixmaps themselves: a style-sheet
// picture is decoded again for every widget, which made a column of 30 heads
// slow to build.
class PictureCheckBox : public QCheckBox {
    Q_OBJECT
public:
    PictureCheckBox(const QString& on, const QString& off, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString on_;
    QString off_;
};

class PicturePushButton : public QPushButton {
    Q_OBJECT
public:
    PicturePushButton(const QString& on, const QString& off, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString on_;
    QString off_;
};

}  // namespace quorvel
