#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace quorvel {

class Ui_CommonConfirmDialog;

// Asks whether an existing file of the same name may be overwritten: "确认"
// accepts (1), "取消", Escape and the title bar reject (0). A normal framed window
// without parent, run with exec; callers may replace the message and hide the
// cancel button.
class CommonConfirmDialog : public QDialog {
    Q_OBJECT
public:
    CommonConfirmDialog();
    ~CommonConfirmDialog() override;

    QLabel* message_label() const;
    QPushButton* cancel_button() const;

private:
    std::unique_ptr<Ui_CommonConfirmDialog> ui_;
};

}  // namespace quorvel
