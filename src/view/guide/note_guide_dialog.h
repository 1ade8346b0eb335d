#pragma once

#include <QDialog>

namespace quorvel {

// The tall card of the beginner guide's note part: page 0 asks for the tutorial
// note, page 1 shows where lyrics go. "退出教学" accepts the dialog.
class NoteGuideDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 460;

    NoteGuideDialog(int page, QWidget* parent);

    int page() const { return page_; }
    static QRect ExitArea();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int page_;
};

}  // namespace quorvel
