#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace quorvel {

// The generic text-entry dialog: a short text typed under a title, confirmed
// with "确定" (ConfirmContent carries it) or dropped with "取消". Frameless,
// deleted when closed; callers open it window-modal with open().
class OpEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpEditDialog(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    void SetHint(const QString& hint);
    // Shows the text all selected, with the focus in the edit.
    void SetContent(const QString& content);

    QLabel* op_title() const { return op_title_; }
    QTextEdit* content_line_edit() const { return content_line_edit_; }
    QLabel* hint_label() const { return hint_label_; }
    QPushButton* confirm_bt() const { return confirm_bt_; }
    QPushButton* cancel_bt() const { return cancel_bt_; }

signals:
    void ConfirmContent(const QString& content);

private:
    void BuildForm();

    QLabel* op_title_ = nullptr;
    QTextEdit* content_line_edit_ = nullptr;
    QLabel* hint_label_ = nullptr;
    QPushButton* cancel_bt_ = nullptr;
    QPushButton* confirm_bt_ = nullptr;
};

}  // namespace quorvel
