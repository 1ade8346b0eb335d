#pragma once

#include <QPointer>
#include <QRect>

#include "view/guide/guide_overlay.h"

namespace quorvel {

class MarkGuideDialog;

// The mark-track guide: a card at the track header's settings button, then one
// where markers are added, with an example marker inserted. It stays a hidden
// child of the window when it closes.
class MarkGuideWidget : public GuideOverlay {
    Q_OBJECT
public:
    explicit MarkGuideWidget(QWidget* parent);

    QRect highlight() const { return highlight_; }
    MarkGuideDialog* current_card() const;

    // The button's place (a rect source given before, if any, keeps it fresh).
    void ShowMarkGuide(QRect rect);
    void ShowAddMarkGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void FollowWindow() override;

private:
    QPoint CardOffset(bool is_second) const;

    QRect highlight_;
    QPointer<MarkGuideDialog> card_;
};

}  // namespace quorvel
