#pragma once

#include <QLayout>
#include <QList>

namespace quorvel {

// Stacks its items like a pile of cards, each shifted right and down by the
// spacing; with spacing 0 every item covers the whole area, later ones on top.
class CardLayout : public QLayout {
public:
    explicit CardLayout(QWidget* parent = nullptr);
    ~CardLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
};

}  // namespace quorvel
