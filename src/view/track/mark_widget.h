#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace quorvel {

// The small frameless name editor of a mark: a four-character line edit, "取消标记"
// (which deletes the mark) and "完成".
class MarkWidget : public QWidget {
    Q_OBJECT
public:
    explicit MarkWidget(QWidget* parent);

    void SetMarkText(const QString& text);

signals:
    void CancelMark();
    void ConfirmMark(QString mark);

private:
    QLineEdit* mark_text_;
    QPushButton* cancel_button_;
    QPushButton* confirm_button_;
};

}  // namespace quorvel
