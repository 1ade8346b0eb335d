#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvel {

// Gives the keyboard back to the window that opened a modal dialog, notice or
// the busy ring once it closes. Left to itself, the window manager may leave
// the focus nowhere when a parentless modal (the busy ring) shows and hides
// right after a file dialog: keys still arrive, but the window's shortcuts stay
// dead until the user clicks into it. A window a modal dialog blocks that gets
// activated hands the keyboard on to the dialog. Installed once on the application.
class WindowFocusKeeper : public QObject {
    Q_OBJECT
public:
    explicit WindowFocusKeeper(QObject* parent = nullptr);

    // The window that gets the keyboard back when modal closes (null if none known).
    QWidget* OpenerOf(QWidget* modal) const { return openers_.value(modal); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool IsModal(const QWidget* widget);
    // Popups, tool tips and tool windows (the toast) are no one's opener.
    static bool TakesKeyboard(const QWidget* widget);
    // The shown modal dialog that keeps `window` from input, or null.
    static QWidget* ModalOver(const QWidget* window);
    // A closed modal stands for the window that opened it.
    QWidget* LiveOpener(QWidget* candidate) const;
    void GiveBack(QWidget* opener);

    QPointer<QWidget> last_active_;
    QHash<QWidget*, QPointer<QWidget>> openers_;
};

}  // namespace quorvel
