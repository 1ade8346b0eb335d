#pragma once

#include "view/guide/guide_overlay.h"

namespace quorvel {

// The new-UI guide: the window dimmed, the "全新UI升级" card, then the picture
// card of the new tools. It stays a hidden child of the window when it closes.
class FunctionGuideWidget : public GuideOverlay {
    Q_OBJECT
public:
    explicit FunctionGuideWidget(QWidget* parent);

    void StartGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel
