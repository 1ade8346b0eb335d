#pragma once

#include <QMenu>
#include <QStringList>

namespace quorvel {

// A list menu of texts with the current one ticked, for the dialogs' drop-down
// choices. It deletes itself on close whatever its parent; the choice arrives as
// QMenu::triggered with the action, whose data is its text.
class MenuCommon : public QMenu {
    Q_OBJECT
public:
    MenuCommon(int min_width, QWidget* parent);

    // Replaces the entries; checked_index -1 (or past the end) ticks nothing.
    void SetItems(const QStringList& items, int checked_index);

private:
    QString style_sheet_;
};

}  // namespace quorvel
