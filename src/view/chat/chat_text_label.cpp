/*
 * Pins a wrapped label to one size, from which later layout queries are answered.
 */
#include "view/chat/chat_text_label.h"

namespace quorvel {

void ChatTextLabel::FitToWidth(int width) {
    // Lowered while resizing, so a query meanwhile does not get the old size.
    fitted_ = false;
    setFixedSize(width, QLabel::heightForWidth(width));
    fitted_ = true;
}

QSize ChatTextLabel::sizeHint() const { return fitted_ ? size() : QLabel::sizeHint(); }

QSize ChatTextLabel::minimumSizeHint() const { return fitted_ ? size() : QLabel::minimumSizeHint(); }

int ChatTextLabel::heightForWidth(int width) const { return fitted_ ? height() : QLabel::heightForWidth(width); }

}  // namespace quorvel
