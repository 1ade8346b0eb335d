#include "view/util/dialog_placement.h"

#include <QApplication>
#include <QDialog>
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

bool DialogPlacement::IsDialogWindow(const QWidget* window) {
    // The frameless notices are tool windows, dialogs all the same.
    return window->isWindow() && (window->windowType() == Qt::Dialog ||
                                  (window->windowType() == Qt::Tool && qobject_cast<const QDialog*>(window) != nullptr));
}

void DialogPlacement::Centre(QWidget* window) {
    window->move(Singleton<ScreenUtil>::Instance()->CenterPos(window->width(), window->height()));
    window->setProperty(kCentredAt, window->pos());
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) || !watched->isWidgetType()) {
        return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    // Every widget's moves and resizes pass here: only windows matter.
    if (!window->isWindow()) {
        return false;
    }
    const QWidget* reference = Singleton<ScreenUtil>::Instance()->ReferenceWindow();
    if (reference == nullptr) {
        return false;
    }
    if (window == reference) {
        // A dialog opened before the window under it was shown and placed (the
        // start page's questions at start-up) follows that window to its place.
        if (reference->isVisible()) {
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                if (shown != reference && shown->isVisible() && IsDialogWindow(shown) &&
                    shown->property(kCentredAt).isValid() && !PlacesItself(shown)) {
                    Centre(shown);
                }
            }
        }
        return false;
    }
    if (type != QEvent::Show || !IsDialogWindow(window) || PlacesItself(window)) {
        return false;
    }
    if (!reference->isVisible()) {
        // Qt's place for now, taken as this filter's until the window is shown.
        window->setProperty(kCentredAt, window->pos());
        return false;
    }
    // The show event comes before the window is mapped, so the window manager
    // gets the centred place with the window; and before QDialog's own
    // placement over the parent, which the "moved" flag makes it skip.
    Centre(window);
    return false;
}

}  // namespace quorvel
