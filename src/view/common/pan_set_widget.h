#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "view/common/widget_value_indicator.h"

class QPainter;

namespace quorvel {

class FocusClearLineEdit;

// The 22 x 22 pan knob of a track header. It only reports: the header turns its
// signal into the model change and the undo step. Inside, the pan runs from -1
// (left) to +1 (right); the signal and the texts show it times ten.
class PanSetWidget : public QWidget {
    Q_OBJECT
public:
    explicit PanSetWidget(QWidget* parent = nullptr);
    ~PanSetWidget() override;

    // Shows the model's pan; emits nothing.
    void SetValue(float pan);
    double value() const { return value_; }

    // Closes the inline editor, if open, without its text.
    void CancelTyping();

    // Shows the value in the bubble and reports it.
    void EmitValue(bool is_commit);

    // The opaque colour the parent paints beneath the whole widget. Once told,
    // the widget paints from a picture shared by every one that looks the same.
    void SetBackdrop(const QColor& backdrop);

signals:
    // isCommit is false during a drag and true when a gesture or a typed value
    // ends; downValue is the pan before the gesture.
    void CommitValue(bool isCommit, double curValue, double downValue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnTypedValue(const QString& text);
    QString ValueText() const;
    void Draw(QPainter& painter) const;

    ValueIndicatorSlot value_indicator_{this};
    QPointer<FocusClearLineEdit> editor_;
    double value_ = 0.0;
    double press_value_ = 0.0;
    double press_x_ = 0.0;
    bool pressed_ = false;
    QColor backdrop_;
};

}  // namespace quorvel
