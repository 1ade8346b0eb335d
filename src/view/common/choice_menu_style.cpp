/*
 * Turns a ChoiceMenuLook into style sheet text, and separately gives a menu its window flags and a
 * sheet.
 */
#include "view/common/choice_menu_style.h"

#include <QMenu>

#include "resources/img/image_resources.h"

namespace quorvel {

QString ChoiceMenuStyle(const ChoiceMenuLook& look) {
    // A setting of 0 or less becomes empty text, so its rule vanishes from the sheet; 28 becomes
    // "height:28px;".
    const QString item_height =
        look.item_height_px > 0 ? QStringLiteral("height:%1px;").arg(look.item_height_px) : QString();
    const QString right_padding = look.selected_right_padding_px > 0
                                      ? QStringLiteral("padding-right:%1px;").arg(look.selected_right_padding_px)
                                      : QString();
    // The first arg call fills %1, the lowest marker; the second fills %2 to %4 in one pass, in
    // the order of its arguments, so inserted text is not searched for markers.
    return QStringLiteral("QMenu{background-color:#24282C;border:none;border-radius:4px;font-size:%1px;}\n"
                          "QMenu::item{background-color:transparent;color:white;padding-left:10px;"
                          "padding-top:6px;padding-bottom:6px;%2}\n"
                          "QMenu::item:selected{background-color:%3;border-radius:0px;padding-left:10px;"
                          "padding-top:6px;padding-bottom:6px;%4}\n"
                          "QMenu::indicator{width:18px;height:18px;margin-left:6px;}\n"
                          "QMenu::indicator:unchecked{image:none;}\n"
                          "QMenu::indicator:checked{image:url(:/img/singer/item_checked);}\n")
        .arg(look.font_px)
        .arg(item_height, look.selected_color, right_padding);
}

void ApplyChoiceMenuFrame(QMenu* menu, const QString& style_sheet) {
    // The tick image comes from the editor's images.
    InitImageResources();
    // The menu must therefore be made with new, and no pointer to it used after it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Adding to the existing flags keeps the menu a popup. Changing flags hides a visible widget,
    // so this belongs before the menu is shown.
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    // Lets what lies behind show through outside the sheet's rounded corners.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setStyleSheet(style_sheet);
}

}  // namespace quorvel
