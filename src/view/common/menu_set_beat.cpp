/*
 * Offers common time signatures plus a custom entry. A preset reports its text through
 * SelectBeat(), while the custom entry emits StartCustom() without a value and leaves the typing
 * to the receiver, for which StartTypingIn() prepares the field.
 */
#include "view/common/menu_set_beat.h"

#include <QAction>
#include <QLineEdit>

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/beat.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// "numerator/denominator" of the current work's first time signature; empty
// without a work or an entry, so nothing is ticked then.
QString FirstBeatText() {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    // The count is checked first so that GetBeat(0) is asked for an entry that exists.
    if (work == nullptr || work->beat_count() == 0) {
        return QString();
    }
    const std::shared_ptr<Beat> beat = work->GetBeat(0);
    return beat != nullptr ? QStringLiteral("%1/%2").arg(beat->numerator()).arg(beat->denominator()) : QString();
}

}  // namespace

MenuSetBeat::MenuSetBeat(QWidget* parent, const QString& current)
    : ChoiceMenu(parent, 80, ChoiceMenuLook()),
      items_({QStringLiteral("3/4"), QStringLiteral("4/4"), QStringLiteral("5/4"), QStringLiteral("6/8"),
              QStringLiteral("7/8"), QStringLiteral("12/8")}),
      current_(current.isEmpty() ? FirstBeatText() : current) {
    bool ticked = false;
    for (const QString& item : items_) {
        QAction* action = AddChoice(item, item, item == current_);
        ticked = ticked || item == current_;
        connect(action, &QAction::triggered, this, [this, action] { emit SelectBeat(action->data().toString()); });
    }
    const QString custom = QStringLiteral("自定义");
    // The custom entry is ticked when a signature is known but is no preset: "9/8" ticks it, "6/8"
    // ticks its own entry, and an empty text leaves the whole menu without a tick.
    QAction* action = AddChoice(custom, custom, !ticked && !current_.isEmpty());
    connect(action, &QAction::triggered, this, &MenuSetBeat::StartCustom);
}

void MenuSetBeat::StartTypingIn(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
}

}  // namespace quorvel
