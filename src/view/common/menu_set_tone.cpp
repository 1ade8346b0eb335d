/*
 * Lists the key names as choices and reports the picked text through SetTone(). The tick goes to
 * the key passed in or, when that is empty, to the first key of the current work, read once while
 * the menu is built.
 */
#include "view/common/menu_set_tone.h"

#include <QAction>

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

QString FirstToneText() {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    // Both this check and the one on the entry lead to an empty text, which matches no name and so
    // ticks nothing.
    if (work == nullptr || work->tone_count() == 0) {
        return QString();
    }
    const std::shared_ptr<Tone> tone = work->GetTone(0);
    return tone != nullptr ? tone->text() : QString();
}

}  // namespace

const QStringList& MenuSetTone::ToneNames() {
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const QStringList names = [] {
        const QStringList roots = {QStringLiteral("B"),  QStringLiteral("B\u266D"), QStringLiteral("A"),
                                   QStringLiteral("A\u266D"), QStringLiteral("G"),  QStringLiteral("F\u266F"),
                                   QStringLiteral("F"),  QStringLiteral("E"),        QStringLiteral("E\u266D"),
                                   QStringLiteral("D"),  QStringLiteral("D\u266D"), QStringLiteral("C")};
        QStringList all = {QStringLiteral("-")};
        // The list has 1 + 12 + 12 = 25 entries: "-" is at 0, "B大调" at 1, "C大调" at 12, "B小调" at 13
        // and "C小调" at 24.
        for (const QString& root : roots) {
            all << root + QStringLiteral("大调");
        }
        for (const QString& root : roots) {
            all << root + QStringLiteral("小调");
        }
        return all;
    }();
    return names;
}

MenuSetTone::MenuSetTone(QWidget* parent, const QString& current)
    : ChoiceMenu(parent, 96, ChoiceMenuLook()), items_(ToneNames()), current_(current.isEmpty() ? FirstToneText() : current) {
    for (const QString& item : items_) {
        // The match is on the exact text, with the flat and sharp signs used in ToneNames(). A key
        // spelled with a plain "b" or "#" would not be ticked.
        QAction* action = AddChoice(item, item, item == current_);
        connect(action, &QAction::triggered, this, [this, action] { emit SetTone(action->data().toString()); });
    }
}

}  // namespace quorvel
