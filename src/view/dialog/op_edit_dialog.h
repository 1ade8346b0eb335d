#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;

namespace quorvel {

class Ui_OpEditDialog;

// The generic text-entry dialog: a short text typed under a title, confirmed
// with "确定" or Return (ConfirmContent carries it) or dropped with "取消". Frameless,
// deleted when closed; callers open it window-modal with open().
class OpEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpEditDialog(QWidget* parent = nullptr);
    ~OpEditDialog() override;

    void SetTitle(const QString& title);
    void SetHint(const QString& hint);
    // Shows the text all selected, with the focus in the edit.
    void SetContent(const QString& content);
    // Words that refuse a text: a refused text stays in the edit, the words in
    // the hint line, and nothing is confirmed.
    void SetRefusal(std::function<QString(const QString&)> refusal);

    QLabel* op_title() const;
    QTextEdit* content_line_edit() const;
    QLabel* hint_label() const;
    QPushButton* confirm_bt() const;
    QPushButton* cancel_bt() const;

signals:
    void ConfirmContent(const QString& content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Confirm();

    std::unique_ptr<Ui_OpEditDialog> ui_;
    std::function<QString(const QString&)> refusal_;
};

}  // namespace quorvel
