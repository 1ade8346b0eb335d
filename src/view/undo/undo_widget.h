#pragma once

#include <QWidget>

#include <memory>

#include "view/undo/undo_contract.h"

namespace quorvel {

class Ui_UndoWidget;

class UndoPresenter;

// The edit history dock: one entry per pushed command; clicking an entry moves
// the stack there.
class UndoWidget : public QWidget, public UndoContract::ViewInterface {
    Q_OBJECT
public:
    explicit UndoWidget(QWidget* parent = nullptr);
    ~UndoWidget() override;

    void InitView() override;
    void InitData() override;

    UndoPresenter* presenter() const { return presenter_; }
    Ui_UndoWidget* form() const { return ui_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_UndoWidget> ui_;
    UndoPresenter* presenter_;
};

}  // namespace quorvel
