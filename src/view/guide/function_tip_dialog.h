#pragma once

#include <QString>
#include <QWidget>

#include "view/guide/guide_card.h"

namespace quorvel {

// A yellow speech bubble of one numbered step ("n/4") with "我知道了"; a child
// of the guide that places it.
class FunctionTipDialog : public QWidget, public ReturnConfirmedCard {
    Q_OBJECT
public:
    static constexpr int kSteps = 4;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    FunctionTipDialog(const QString& title, const QString& text, int step, QWidget* parent);

    int step() const { return step_; }
    // Where the pointer triangle starts on the top edge.
    int PointerX() const { return step_ == kSteps ? 10 : 30; }
    static QRect CloseArea();
    // "n/4".
    QString StepCounter() const;
    void Confirm() override { emit CloseTip(); }

signals:
    void CloseTip();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString title_;
    QString text_;
    int step_;
};

}  // namespace quorvel
