#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

#include "view/common/qv_tool_tip.h"

class QWidget;

namespace quorvel {

// Gives a widget the editor's own tool tip: a child of the target that watches
// its mouse moves and shows a QvToolTip bubble with a title and a shortcut text
// under it. The target keeps every event; the tiper only looks.
class QvToolTiper : public QObject {
    Q_OBJECT
public:
    using HitTest = std::function<bool(QWidget* target, const QPoint& pos)>;
    using TargetRect = std::function<QRect(QWidget* target)>;

    QvToolTiper(QWidget* target, const QString& title, const QString& shortcut);
    // The type is taken but not used: every bubble is plain.
    QvToolTiper(QWidget* target, QvToolTip::Type type, const QString& title, const QString& shortcut);
    ~QvToolTiper() override;

    // Made at its first use: most targets are never hovered, and a bubble is costly.
    QvToolTip* tool_tip() const;
    const QString& title() const { return title_; }
    // Also retitles a bubble already made.
    void SetTitle(const QString& title);
    // For targets whose sensitive area is not their whole rectangle.
    void SetHitTest(HitTest hit_test) { hit_test_ = std::move(hit_test); }
    void SetTargetRect(TargetRect target_rect) { target_rect_ = std::move(target_rect); }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetShowOnEnter(bool show_on_enter) { show_on_enter_ = show_on_enter; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnMouseMove(QWidget* target, const QPoint& pos);

    QString title_;
    QString shortcut_;
    mutable QvToolTip* tool_tip_ = nullptr;
    HitTest hit_test_;
    TargetRect target_rect_;
    bool suppressed_ = false;
    bool enabled_ = true;
    bool show_on_enter_ = false;
};

}  // namespace quorvel
