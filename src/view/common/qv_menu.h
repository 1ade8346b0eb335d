#pragma once

#include <QMenu>

namespace quorvel {

// The style numbers the editor's menus use.
constexpr int kDefaultMenuStyle = 0;
constexpr int kCheckMenuStyle = 1;
constexpr int kWorkMenuStyle = 2;
constexpr int kParamMenuStyle = 3;

// The editor's context menu: frameless, translucent, styled by one of the four
// shared menu sheets (1 ticks, 2 work list, 3 parameter bar, anything else the
// default). Without a parent it deletes itself when it closes.
class QvMenu : public QMenu {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QvMenu(QWidget* parent = nullptr, int style_type = kDefaultMenuStyle);

    // The sheet a style number picks.
    static const QString& StyleSheetOf(int style_type);

    // Installed on an action, swallows its shortcut so only a click fires it.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvel
