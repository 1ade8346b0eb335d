#pragma once

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QString>

#include "view/track/image_utils.h"

namespace quorvel {

// A checkable control of the track head that shows one picture when checked and
// another when not. It paints the cached pixmaps itself: a style-sheet picture
// is decoded again for every widget, which made a column of 30 heads slow to
// build.
template <typename Button>
class PictureToggle : public Button {
public:
    explicit PictureToggle(QWidget* parent = nullptr) : Button(parent) {}

    // The track head's form makes the toggle; the head names its pictures.
    void SetPictures(const QString& on, const QString& off) {
        on_ = on;
        off_ = off;
        this->update();
    }

    // The form fixes the toggle's size: asking the styled button for the size
    // of a text and an indicator it never draws costs a style-sheet lookup at
    // every layout.
    QSize sizeHint() const override { return this->minimumSize(); }
    QSize minimumSizeHint() const override { return this->minimumSize(); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(this->rect(), ImageUtils::GetIconPixmap(this->isChecked() ? on_ : off_));
    }
    // The whole picture is the button, not only a check box's indicator.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

private:
    QString on_;
    QString off_;
};

using PictureCheckBox = PictureToggle<QCheckBox>;
using PicturePushButton = PictureToggle<QPushButton>;

}  // namespace quorvel
