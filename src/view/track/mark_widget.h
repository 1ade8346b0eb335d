#pragma once

#include <QWidget>

class QEvent;
class QHideEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace quorvel {

// The small frameless name editor of a mark: a four-character line edit, "取消标记"
// (which deletes the mark) and "完成". Return confirms as "完成" does, Escape
// closes it leaving the mark as it was; a character past the fourth is refused
// with a toast, so the limit is not a silent one.
class MarkWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 4;

    explicit MarkWidget(QWidget* parent);

    void SetMarkText(const QString& text);
    // Shown over the lane with the keyboard: typing goes into the name.
    void ShowWithKeys();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void CancelMark();
    void ConfirmMark(QString mark);

private:
    QLineEdit* mark_text_;
    QPushButton* cancel_button_;
    QPushButton* confirm_button_;
    bool limit_told_ = false;
};

}  // namespace quorvel
