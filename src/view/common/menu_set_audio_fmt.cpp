/*
 * Lists three audio formats and announces the picked one as text through SetAudioFmt().
 */
#include "view/common/menu_set_audio_fmt.h"

#include <QAction>

namespace quorvel {

MenuSetAudioFmt::MenuSetAudioFmt(QWidget* parent, const QString& current)
    : ChoiceMenu(parent, 96, ChoiceMenuLook()),
      items_({QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG")}),
      current_(current.isEmpty() ? QStringLiteral("WAV") : current) {
    for (const QString& item : items_) {
        // The comparison is case-sensitive, so "wav" would tick nothing while "WAV" ticks the
        // first entry.
        QAction* action = AddChoice(item, item, item == current_);
        connect(action, &QAction::triggered, this, [this, action] { emit SetAudioFmt(action->data().toString()); });
    }
}

}  // namespace quorvel
