#pragma once

#include <QProxyStyle>

namespace quorvel {

// Text-only radio tabs hide their indicator with a zero-sized indicator rule.
// That rule has nothing of its own to draw, so the style sheet hands the
// indicator to the platform style, and Fusion paints its circle into the empty
// rectangle: a dot before the text. This base style paints no indicator into an
// empty rectangle and leaves everything else to the platform style.
class EmptyIndicatorStyle : public QProxyStyle {
public:
    // One instance for the program, owned by the application (a widget does not
    // own the style it is given).
    static QStyle* Shared();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    EmptyIndicatorStyle() = default;
};

}  // namespace quorvel
