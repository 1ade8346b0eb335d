#pragma once

#include <QDialog>
#include <QString>

#include "view/guide/guide_card.h"

namespace quorvel {

// A card of the rap guide: the beginner card's look with a page counter
// ("n / 5") and a top pointer that may stand anywhere along the edge.
class RapGuideDialog : public QDialog, public ReturnConfirmedCard {
    Q_OBJECT
public:
    static constexpr int kPages = 5;

    // `pointer_position` -1 keeps the pointer at its standard place.
    RapGuideDialog(const QString& title, const QString& body, int pointer_direction, QWidget* parent, int page,
                   int pointer_position);

    int page() const { return page_; }
    const QString& title() const { return title_; }
    // "n / 5".
    QString PageCounter() const;
    void Confirm() override { emit NextGuide(page_ + 1); }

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
    int page_;
    int pointer_position_;
};

}  // namespace quorvel
