#pragma once

#include <QDialog>

#include "view/guide/guide_card.h"

namespace quorvel {

// The new-UI card "全新UI升级" with "跳过介绍" and "下一个".
class FunctionGuideDialog : public QDialog, public ReturnConfirmedCard {
    Q_OBJECT
public:
    explicit FunctionGuideDialog(QWidget* parent);
    void Confirm() override { emit SlNextGuide(); }

signals:
    void SlNextGuide();
    void SlCloseGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The picture card of the new tools, closed with "知道了".
class FunctionFigureGuideDialog : public QDialog, public ReturnConfirmedCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 360;

    explicit FunctionFigureGuideDialog(QWidget* parent);
    static QRect CloseArea();
    void Confirm() override { emit SlCloseGuide(); }

signals:
    void SlCloseGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace quorvel
