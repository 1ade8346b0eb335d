#pragma once

#include <QWidget>

class QDockWidget;

namespace quorvel {

class Ui_DockToolBar;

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
