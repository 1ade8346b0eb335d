/*
 * Computes the top-left corner that lays a pop-up of the given size over the reference window, in
 * whole pixels.
 */
#include "view/util/screen_util.h"

namespace quorvel {

QPoint ScreenUtil::CenterPos(int width, int height) const {
    if (reference_.isNull()) {
        return QPoint(0, 0);
    }
    const QRect frame = reference_->geometry();
    return QPoint(frame.x() + frame.width() / 2 - width / 2, frame.y() + frame.height() / 2 - height / 2);
}

QPoint ScreenUtil::LowerCenterPos(int width, int height) const {
    if (reference_.isNull()) {
        return QPoint(0, 0);
    }
    const QRect frame = reference_->geometry();
    // Divides before multiplying: a window at y 0 and 1002 high gives 250 * 3 = 750, so a pop-up
    // 200 high starts at 650.
    return QPoint(frame.x() + frame.width() / 2 - width / 2, frame.y() + frame.height() / 4 * 3 - height / 2);
}

}  // namespace quorvel
