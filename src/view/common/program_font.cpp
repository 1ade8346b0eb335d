/*
 * Takes the current application font and swaps only its family, so the size and weight stay as
 * they were.
 */
#include "view/common/program_font.h"

#include <QApplication>
#include <QFontDatabase>

namespace quorvel {

QFont ProgramFont::Font() {
    QFont font = QApplication::font();
    const QString family = QString::fromLatin1(kFamily);
    if (QFontDatabase::families().contains(family)) {
        font.setFamilies({family});
    }
    return font;
}

void ProgramFont::Apply() { QApplication::setFont(Font()); }

}  // namespace quorvel
