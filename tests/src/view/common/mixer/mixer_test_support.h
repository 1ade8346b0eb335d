#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "view/common/focus_clear_line_edit.h"

namespace quorvel::test {

// What a user's double click delivers to a widget: a click, then the double
// click event in place of the second press, then its release.
inline void DoubleClick(QWidget* widget, const QPoint& pos) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

// The inline editor a double click opened: the field that took the keys.
inline FocusClearLineEdit* OpenField() {
    return qobject_cast<FocusClearLineEdit*>(QApplication::focusWidget());
}

// Double-clicks a control and types the text into its inline editor, ended with Enter.
inline void TypeInto(QWidget* control, const QPoint& at, const QString& text) {
    DoubleClick(control, at);
    auto* editor = OpenField();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
}

inline QImage Paint(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

}  // namespace quorvel::test
