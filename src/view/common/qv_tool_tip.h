#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace quorvel {

// The bubble of a QvToolTiper: a light rounded card with a title and a dimmer
// shortcut text, shown under its target and hidden again after ten seconds.
class QvToolTip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE SetOpacity NOTIFY opacityChanged)
public:
    // Plain bubbles show at once; fading ones appear through the opacity animation.
    enum Type : int { Plain = 0, Fading = 1 };

    static constexpr int kHideMs = 10000;

    QvToolTip(const QString& title, const QString& shortcut);

    int type() const { return type_; }
    double opacity() const { return opacity_; }
    void SetOpacity(double opacity);
    void SetTitle(const QString& title);
    void SetShortcut(const QString& shortcut);

    // Shows the bubble when hidden and (re)starts the hide timer.
    void ShowTip();
    void HideTip();
    // Centred under the top edge of a target given in global coordinates.
    void PlaceUnder(const QRect& target);

signals:
    void opacityChanged(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int type_ = Plain;
    QLabel* title_label_ = nullptr;
    QLabel* shortcut_label_ = nullptr;
    QTimer* hide_timer_ = nullptr;
    double opacity_ = 1.0;
    QGraphicsOpacityEffect* opacity_effect_ = nullptr;
    QPropertyAnimation* opacity_animation_ = nullptr;
};

}  // namespace quorvel
