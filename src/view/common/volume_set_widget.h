#pragma once

#include <QPointF>
#include <QSize>
#include <QString>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "view/common/click_commit_wait.h"
#include "view/common/widget_value_indicator.h"

class QPainter;

namespace quorvel {

class FocusClearLineEdit;
class Track;
class TrackStateInterface;

// The mixer's volume fader, doubling as a stereo level meter behind its handle.
// With a track it sets that track's volume, without one the current work's
// master volume. Model and engine follow every move; each finished gesture
// pushes one undo command.
class VolumeSetWidget : public QWidget {
    Q_OBJECT
public:
    // owner: the track view's controller, handed to the track command (may be null).
    VolumeSetWidget(TrackStateInterface* owner, std::shared_ptr<Track> track, QWidget* parent = nullptr);
    ~VolumeSetWidget() override;

    QSize sizeHint() const override { return {80, 18}; }

    // Sets another track's volume from now on, as a fader made for it would;
    // its levels start empty. Null: the current work's master volume.
    void SetTrack(std::shared_ptr<Track> track);

    // Linear amplitudes, 1.0 = full scale. Called for every level message of the
    // engine, so it only schedules a repaint.
    void SetLevel(float left, float right);

    // The scale over a fader of the given width.
    static int PosFromDb(int width, double db);
    static double DbFromPos(int width, int x);
    int PosFromDb(double db) const { return PosFromDb(width(), db); }
    double DbFromPos(int x) const { return DbFromPos(width(), x); }

    // The three steps of a gesture. A gesture that ends where it began (as the
    // history would name it) is no step: the value it began with is kept.
    void BeginEdit();
    void SetValue(float db);
    void CommitEdit();

    // The gesture's value while editing, otherwise the model's.
    float DisplayedValue() const;
    bool is_master() const { return track_ == nullptr; }

    // The opaque colour the parent paints beneath the whole widget. Once told,
    // the widget paints from a picture shared by every one that looks the same.
    void SetBackdrop(const QColor& backdrop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    float ModelValue() const;
    bool IsSilent() const;
    // x of the handle's centre; the handle ends where the value lies.
    int HandleCentre() const;
    void ShowIndicator(const QString& text, const QPointF& global_mouse);
    // The value under a pointer at x during a drag, the grab kept.
    float DraggedValue(int x) const;
    void OnTypedValue(const QString& text);
    void Draw(QPainter& painter, bool silent) const;

    TrackStateInterface* owner_;
    std::shared_ptr<Track> track_;
    bool editing_ = false;
    float current_value_ = 0.0f;
    bool pressed_ = false;
    float old_value_ = 0.0f;
    // Where the press was and where the value it left lies on the scale: a
    // drag moves that place by the pointer's travel.
    int press_x_ = 0;
    int press_value_x_ = 0;
    float press_value_ = 0.0f;
    bool jumped_ = false;
    bool moved_ = false;
    // A jump waits for a double click's second press before it is a step.
    ClickCommitWait jump_commit_{this, [this] { CommitEdit(); }};
    ValueIndicatorSlot value_indicator_{this};
    QPointer<FocusClearLineEdit> editor_;
    float left_level_ = 0.0f;
    float right_level_ = 0.0f;
    QColor backdrop_;
};

}  // namespace quorvel
