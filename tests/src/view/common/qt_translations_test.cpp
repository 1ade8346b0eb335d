/*
 * Installs the translations on the application, then builds a message box, a line edit's context
 * menu and a file dialog and compares the texts they show. The installation comes first because
 * these widgets fetch their texts as they are built. Texts are read back through buttons, actions
 * and child labels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "view/common/qt_translations.h"

namespace quorvel {
namespace {

// Lists the entries without separators and cuts each text at the first tab, where Qt appends the
// key sequence: "粘贴(&P)\tCtrl+V" gives "粘贴(&P)".
QStringList ActionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts;
}

// What the editor shows of Qt's own: the message boxes' buttons, a line edit's
// context menu and the file chooser's labels, all in Chinese once installed.
TEST(QtTranslationsTest, QtsOwnButtonsMenusAndChoosersSpeakChinese) {
    ASSERT_TRUE(QtTranslations::Install(qApp));

    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // The mnemonic mark is taken out before comparing, so its place in the text does not matter.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("是(Y)"));

    QLineEdit edit(QStringLiteral("text"));
    // Qt hands this menu to the caller, who has to delete it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList texts = ActionTexts(*menu);
    EXPECT_TRUE(texts.contains(QStringLiteral("全选"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("粘贴(&P)"))) << texts.join(QLatin1Char('|')).toStdString();

    QFileDialog chooser;
    // A native chooser is drawn by the platform and offers no QLabel children to read; Qt's own
    // dialog does.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : chooser.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("文件名称(&N)："))) << labels.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace quorvel
