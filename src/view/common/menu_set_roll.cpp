/*
 * Offers two key label styles, ticks the stored one, and on a pick writes the setting and then
 * emits SetRollType().
 */
#include "view/common/menu_set_roll.h"

#include <QAction>

#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

ChoiceMenuLook RollLook() {
    ChoiceMenuLook look;
    look.selected_color = QStringLiteral("#55BEF0");
    return look;
}

}  // namespace

MenuSetRoll::MenuSetRoll(QWidget* parent) : ChoiceMenu(parent, 105, RollLook()) {
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    const int current = settings->GetIntSetting("preferences", "preferences_roll_type", 0);
    const QString texts[] = {tr("显示音名"), tr("显示唱名")};
    for (int type = 0; type < 2; ++type) {
        // The action carries no data because the handler captures the type itself. A stored value
        // other than 0 or 1 ticks neither entry.
        QAction* action = AddChoice(texts[type], QVariant(), type == current);
        connect(action, &QAction::triggered, this, [this, settings, type] {
            // Stored before the signal goes out, so a receiver that reads the setting already
            // finds the new type.
            settings->SetSetting("preferences", "preferences_roll_type", type);
            emit SetRollType(type);
        });
    }
}

}  // namespace quorvel
