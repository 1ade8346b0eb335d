#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// The axis strip left of a parameter canvas: the top and bottom of the edited
// range, as icons for power and volume or as "+10"/"-10" for a rap pitch trend.
class LeftWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 82;

    explicit LeftWidget(QWidget* parent = nullptr);

    // 1 power, 2 volume; anything else leaves the labels as they are.
    void SetType(int type);
    void SetRapType();

    QLabel* up_label() const { return up_label_; }
    QLabel* down_label() const { return down_label_; }

private:
    QLabel* up_label_;
    QLabel* down_label_;
};

}  // namespace quorvel
