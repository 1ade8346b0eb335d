#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quorvel {

// Asks whether an existing file of the same name may be overwritten: "确认"
// accepts (1), "取消", Escape and the title bar reject (0). A normal framed window
// without parent, run with exec; callers may replace the message and hide the
// cancel button.
class CommonConfirmDialog : public QDialog {
    Q_OBJECT
public:
    CommonConfirmDialog();

    QLabel* message_label() const { return label_2_; }
    QPushButton* cancel_button() const { return cancel_bt_; }

private:
    QLabel* label_2_ = nullptr;
    QPushButton* cancel_bt_ = nullptr;
    QPushButton* post_bt_ = nullptr;
};

}  // namespace quorvel
