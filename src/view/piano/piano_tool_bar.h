#pragma once

#include <QWidget>
#include <memory>

class QButtonGroup;
class Ui_PianoToolBar;

namespace quorvel {

class PianoState;

// The bar above the piano roll, built on its form. Here it follows the shown
// pattern (solo button and rap type); its tools, grid and panel switches are
// wired by the bar's own behaviour.
class PianoToolBar : public QWidget {
    Q_OBJECT
public:
    PianoToolBar(PianoState* controller, QWidget* parent = nullptr);
    ~PianoToolBar() override;

    Ui_PianoToolBar* form() const { return ui_; }
    QButtonGroup* rap_type_group() const { return rap_type_group_; }

    // Solo and rap type follow the pattern the controller now shows.
    void SyncToPattern();
    // The sing methods of the current track's singer; nothing without a pattern.
    void RefreshSingMethodMenu();

private:
    PianoState* controller_;
    Ui_PianoToolBar* ui_;
    QButtonGroup* rap_type_group_;
};

}  // namespace quorvel
