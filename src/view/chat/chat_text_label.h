#pragma once

#include <QLabel>

namespace quorvel {

// A bubble's text, measured once at the width it wraps in and then fixed to
// that size. A plain label lays its text out anew for each size a layout asks
// of it (unwrapped, at the widest, at the narrowest, for the given width), and a
// long reply paid for every one of those.
class ChatTextLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Fixes the label to `width` and the height of its text wrapped there.
    void FitToWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    bool fitted_ = false;
};

}  // namespace quorvel
