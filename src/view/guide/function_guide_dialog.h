#pragma once

#include <QDialog>

namespace quorvel {

// The new-UI card "全新UI升级" with "跳过介绍" and "下一个".
class FunctionGuideDialog : public QDialog {
    Q_OBJECT
public:
    explicit FunctionGuideDialog(QWidget* parent);

signals:
    void SlNextGuide();
    void SlCloseGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The picture card of the new tools, closed with "知道了".
class FunctionFigureGuideDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 360;

    explicit FunctionFigureGuideDialog(QWidget* parent);
    static QRect CloseArea();

signals:
    void SlCloseGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace quorvel
