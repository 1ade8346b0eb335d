#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include "view/common/click_commit_wait.h"
#include "view/common/widget_value_indicator.h"

namespace quorvel {

class FocusClearLineEdit;

// The reverb level bar of a singing track's header: a red fill on the mixer's
// decibel scale with the preset's name over it. It only reports through its
// signals, and only while the owner has the track's reverb switched on.
class ReverbSetWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReverbSetWidget(QWidget* parent = nullptr);
    ~ReverbSetWidget() override;

    QSize sizeHint() const override { return {90, 16}; }

    // The track's preset name and reverb level; emits nothing.
    void SetValue(const QString& name, float level);
    void SetReverbOn(bool on);
    // Drops a level being typed or a click waiting to be a step, without them.
    void CancelTyping();
    float value() const { return value_; }
    const QString& name() const { return name_; }
    bool reverb_on() const { return reverb_on_; }

    // The scale over a bar of the given width.
    static int PosFromDb(int width, double db);
    static double DbFromPos(int width, int x);

signals:
    void ValueChange(float gain);
    void CommitValue(float gain);
    // Asks the owner to go back to the preset's own level; the bar never emits it.
    void ResumeValue();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    float LevelAt(const QMouseEvent* event) const;
    void ShowIndicator(const QString& text, const QPointF& global_mouse);
    void OnTypedValue(const QString& text);
    void Commit();

    ValueIndicatorSlot value_indicator_{this};
    QPointer<FocusClearLineEdit> editor_;
    float value_ = 0.5f;
    bool pressed_ = false;
    bool moved_ = false;
    // The level before the press: a double click opens the field on it.
    float value_before_press_ = 0.5f;
    bool reverb_on_ = false;
    QString name_;
    // A click's jump waits for a double click's second press before it is a step.
    ClickCommitWait click_commit_{this, [this] { Commit(); }};
};

}  // namespace quorvel
