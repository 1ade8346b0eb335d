#pragma once

#include <QDialog>
#include <QString>

#include "view/guide/guide_card.h"

namespace quorvel {

// A card of the beginner guide: title, body, a pointer on one edge and the
// buttons of its step. It only reports which button area was pressed.
class GuideDialog : public QDialog, public ReturnConfirmedCard {
    Q_OBJECT
public:
    GuideDialog(const QString& title, const QString& body, int pointer_direction, QWidget* parent);

    int step() const { return step_; }
    void set_step(int step) { step_ = step; }

    // The last card's line on seeing the guide again: it names the help menu's entry.
    static QString ReplayHint();
    void Confirm() override { emit NextGuide(step_ + 1); }

signals:
    void CloseGuide(int step);
    void NextGuide(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString title_;
    QString body_;
    int pointer_direction_;
    int step_ = 0;
};

}  // namespace quorvel
