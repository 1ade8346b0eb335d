#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace quorvel {

// A question with a caller-given title and text: "确定" accepts, "取消" rejects.
// Frameless tool window, deleted when closed.
class OpSelDialog : public QDialog {
    Q_OBJECT
public:
    OpSelDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

public slots:
    void confirm();
    void cancel();

private:
    QString title_;
    QString text_;
    QLabel* op_title_ = nullptr;
    QLabel* op_content_ = nullptr;
    QPushButton* cancel_bt_ = nullptr;
    QPushButton* confirm_bt_ = nullptr;
};

}  // namespace quorvel
