#include "view/util/dialog_placement.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include "util/singleton.h"
#include "view/util/screen_util.h"

namespace quorvel {

DialogPlacement::DialogPlacement(QObject* parent) : QObject(parent) {}

namespace {
// Where this filter last put the dialog: a dialog found elsewhere with Qt's
// "moved" flag was placed by its own code (or by the person) since.
constexpr char kCentredAt[] = "quorvel_centred_at";
}  // namespace

bool DialogPlacement::PlacesItself(const QWidget* window) {
    if (!window->testAttribute(Qt::WA_Moved)) {
        return false;
    }
    const QVariant centred_at = window->property(kCentredAt);
    return !centred_at.isValid() || centred_at.toPoint() != window->pos();
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes before the window is mapped, so the window manager
    // gets the centred place with the window; and before QDialog's own
    // placement over the parent, which the "moved" flag makes it skip.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) {
        return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->windowType() != Qt::Dialog || PlacesItself(window)) {
        return false;
    }
    const ScreenUtil* screen = Singleton<ScreenUtil>::Instance();
    const QWidget* reference = screen->ReferenceWindow();
    if (reference == nullptr || reference == window || !reference->isVisible()) {
        return false;
    }
    window->move(screen->CenterPos(window->width(), window->height()));
    window->setProperty(kCentredAt, window->pos());
    return false;
}

}  // namespace quorvel
