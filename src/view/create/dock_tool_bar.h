#pragma once

#include <QWidget>

class QDockWidget;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace quorvel {

class Ui_DockToolBar {
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* title = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* dock_btn = nullptr;
    QPushButton* close_btn = nullptr;

    void setupUi(QWidget* bar);
    void retranslateUi(QWidget* bar);
};

// The title strip the editor puts on its docks: the dock's title, a float button
// (hidden) and a close button.
class DockToolBar : public QWidget {
    Q_OBJECT
public:
    DockToolBar();
    ~DockToolBar() override;

    // Copies the dock's title once and makes the buttons hide or float the dock.
    void BindDock(QDockWidget* dock);

    const Ui_DockToolBar* form() const { return ui_; }

private:
    Ui_DockToolBar* ui_;
};

}  // namespace quorvel
