#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

class QLabel;

namespace quorvel {

// The small value read-out that follows the mouse while a mixer control is
// dragged: a 45 x 25 dark rounded window with a white centred text.
class WidgetValueIndicator : public QWidget {
    Q_OBJECT
public:
    explicit WidgetValueIndicator(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    // Centred on the mouse x clamped to the control's width; its top edge at the
    // control's global top plus the offset.
    void PlaceAt(const QWidget* control, const QPointF& global_mouse, int offset_y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_label_ = nullptr;
};

// A control's indicator, made the first time it shows: a column of track heads
// then builds no top-level window per fader and knob until one is dragged.
class ValueIndicatorSlot {
public:
    explicit ValueIndicatorSlot(QWidget* control) : control_(control) {}
    ValueIndicatorSlot(const ValueIndicatorSlot&) = delete;
    ValueIndicatorSlot& operator=(const ValueIndicatorSlot&) = delete;

    // Sets the text, places it (see WidgetValueIndicator::PlaceAt) and shows it.
    void Show(const QString& text, const QPointF& global_mouse, int offset_y);
    // Changes only an indicator already made.
    void SetText(const QString& text);
    void MoveTo(const QPointF& global_mouse, int offset_y);
    void Hide();

private:
    QWidget* control_;
    WidgetValueIndicator* indicator_ = nullptr;  // a child of the control
};

}  // namespace quorvel
