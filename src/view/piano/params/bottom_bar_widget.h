#pragma once

#include <QWidget>

namespace quorvel {

// The strip under a parameter canvas.
class BottomBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    explicit BottomBarWidget(QWidget* parent = nullptr);
};

}  // namespace quorvel
