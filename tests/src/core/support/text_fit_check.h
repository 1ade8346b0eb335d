/*
 * Finds texts that are cut off in a widget tree, and lets a check run in the program's own font.
 * The walk hands each visible widget to the check for its kind, which works out the pixels left
 * for the text after frames, margins, icons and indicators. The text's advance and that room then
 * meet in one place, which decides whether an entry is written. Widths are read as they stand, so
 * the layout has to have run before the check.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QWidget>

#include "view/common/program_font.h"

namespace quorvel::test {

// The program's font for the life of a check: the editor sets it at start.
class ScopedProgramFont {
public:
    // The old font is saved in the initialiser, before Apply() changes the application's font; the
    // destructor could not restore it otherwise.
    ScopedProgramFont() : saved_(QApplication::font()) { ProgramFont::Apply(); }
    ~ScopedProgramFont() { QApplication::setFont(saved_); }
    // A copy would set the saved font a second time, at the end of its own life.
    ScopedProgramFont(const ScopedProgramFont&) = delete;
    ScopedProgramFont& operator=(const ScopedProgramFont&) = delete;

private:
    QFont saved_;
};

// Texts that do not fit their widget: every visible label, button, header
// section and line edit under `root` whose text, in the widget's own font, is
// wider than the room the style leaves it. An elided text (ending in "…") is
// taken as fitted. Each entry reads "name: text (needs N px, has M px)".
class TextFitCheck {
public:
    static QStringList Overflows(QWidget* root) {
        QStringList found;
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        // findChildren() leaves out the root itself, which may be a label or button of its own.
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            // Visibility is judged relative to the window, so children can be checked while the
            // window itself is not shown; widgets on hidden pages are skipped.
            if (!widget->isVisibleTo(root->window()) || widget->width() <= 0) {
                continue;
            }
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                CheckLabel(label, &found);
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                CheckButton(button, &found);
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                CheckLineEdit(edit, &found);
            } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
                CheckHeader(header, &found);
            }
        }
        return found;
    }

private:
    static QString Name(const QWidget* widget) {
        const QString name = widget->objectName();
        return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
    }
    static void Note(const QWidget* widget, const QString& text, int needs, int has, QStringList* found) {
        // An exact fit passes: 80 px of text in 80 px is fine, 81 px is noted.
        if (needs > has && !text.endsWith(QChar(0x2026))) {
            *found << QStringLiteral("%1: %2 (needs %3 px, has %4 px)").arg(Name(widget), text).arg(needs).arg(has);
        }
    }
    static int Advance(const QWidget* widget, const QString& text) {
        return QFontMetrics(widget->font()).horizontalAdvance(text);
    }

    static void CheckLabel(QLabel* label, QStringList* found) {
        const QString text = label->text();
        // Wrapped and rich texts are not laid out as one plain line, so a single advance says
        // nothing about them. For AutoText, Qt's own guess decides which kind it is.
        if (text.isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            return;
        }
        // contentsRect() already leaves out the frame; the margin counts on both sides, a positive
        // indent on one. With 100 px, margin 4 and indent 6 the room is 100 - 8 - 6 = 86 px.
        int room = label->contentsRect().width() - 2 * label->margin();
        if (label->indent() > 0) {
            room -= label->indent();
        }
        Note(label, text, Advance(label, text), room, found);
    }

    static void CheckButton(QAbstractButton* button, QStringList* found) {
        const QString text = button->text();
        if (text.isEmpty()) {
            return;
        }
        QStyle* style = button->style();
        // Buttons of other kinds, such as tool buttons, keep this full width as their room.
        int room = button->width();
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            // initFrom() fills in what all widgets share, so text and icon are set by hand.
            option.text = text;
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            room = style->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
            if (!push->icon().isNull()) {
                // The icon and a 4 px gap come off the room: a 16 px icon takes 20 px.
                room -= push->iconSize().width() + 4;
            }
        } else if (qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
            room = style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                         &option, button)
                       .width();
        }
        Note(button, text, Advance(button, text), room, found);
    }

    static void CheckLineEdit(QLineEdit* edit, QStringList* found) {
        // The text as displayed, so a password field is measured by its mask characters.
        const QString text = edit->displayText();
        if (text.isEmpty()) {
            return;
        }
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        // QLineEdit keeps 2 px free on either side of its text.
        const int room = contents.width() - margins.left() - margins.right() - 4;
        Note(edit, text, Advance(edit, text), room, found);
    }

    static void CheckHeader(QHeaderView* header, QStringList* found) {
        if (header->model() == nullptr || header->orientation() != Qt::Horizontal) {
            return;
        }
        // The index is the logical one in all calls below, so moved sections still pair a text
        // with its own width.
        for (int i = 0; i < header->count(); ++i) {
            // A hidden section has size 0 and would report any text as too wide.
            if (header->isSectionHidden(i)) {
                continue;
            }
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            if (!text.isEmpty()) {
                // The style's header margin on either side of the text.
                const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                // A section of 80 px with a margin of 4 leaves 72 px.
                Note(header, text, Advance(header, text), header->sectionSize(i) - 2 * margin, found);
            }
        }
    }
};

}  // namespace quorvel::test
