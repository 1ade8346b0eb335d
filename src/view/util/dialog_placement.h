#pragma once

#include <QObject>

class QWidget;

namespace quorvel {

// Every dialog opens centred over the window the person sees (ScreenUtil's
// reference window: the editor or the start page), whoever its parent is: Qt
// centres a dialog over its parent, and a parent just hidden (the export
// settings before the label notices) or none at all put it at the screen's
// corner. A dialog that placed itself (a mark's name editor at the pointer, a
// guide card at its target) keeps its place. Installed once on the application.
class DialogPlacement : public QObject {
    Q_OBJECT
public:
    explicit DialogPlacement(QObject* parent = nullptr);

    // A dialog or one of the frameless notices (tool windows that are dialogs).
    static bool IsDialogWindow(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool PlacesItself(const QWidget* window);
    static void Centre(QWidget* window);
};

}  // namespace quorvel
