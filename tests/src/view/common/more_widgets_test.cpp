/*
 * Drives small custom widgets and a stacking layout with simulated input, then checks geometry,
 * signals, style sheets and rendered pixels. Widgets are built afresh for each test, but the login
 * button also reads a process-wide account, so its fixture signs out before and after every test.
 * Tests that rely on focus show a window and wait for it to become active first. The avatar tests
 * render into an image and compare it with fixed colours or with a reference drawn by the test
 * itself.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "models/account/user_account.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/common/avatar_icon.h"
#include "view/common/card_layout.h"
#include "view/common/custom_color_action_widget.h"
#include "view/common/login_button.h"
#include "view/common/quorvel_search.h"
#include "view/common/rename_line_edit.h"

namespace quorvel {
namespace {

// A fixed-size stand-in for a laid-out widget.
class FixedItem : public QWidgetItem {
public:
    // Reports the two sizes given here, whatever the widget would ask for, so the layout's sums
    // can be checked exactly. QWidgetItem does not own its widget, so several items may wrap the
    // same one.
    FixedItem(QWidget* widget, QSize hint, QSize minimum) : QWidgetItem(widget), hint_(hint), minimum_(minimum) {}
    QSize sizeHint() const override { return hint_; }
    QSize minimumSize() const override { return minimum_; }

private:
    QSize hint_;
    QSize minimum_;
};

// Each card gets the rectangle less one spacing for every card after the first: three cards at
// spacing 10 turn 300x200 into 280x180, and the last one ends flush with the far corner.
TEST(CardLayoutTest, StacksItemsShiftedBySpacing) {
    QWidget frame;
    // The layout is never set on the frame, so the test calls setGeometry itself and deletes the
    // layout at the end. The cards belong to the frame.
    auto* layout = new CardLayout();
    layout->setSpacing(10);
    QList<QWidget*> cards;
    for (int i = 0; i < 3; ++i) {
        cards << new QWidget(&frame);
        layout->addWidget(cards.last());
    }
    layout->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(cards[0]->geometry(), QRect(0, 0, 280, 180));
    EXPECT_EQ(cards[1]->geometry(), QRect(10, 10, 280, 180));
    EXPECT_EQ(cards[2]->geometry(), QRect(20, 20, 280, 180));

    layout->setSpacing(0);
    layout->setGeometry(QRect(5, 5, 300, 200));
    EXPECT_EQ(cards[2]->geometry(), QRect(5, 5, 300, 200));

    // An index outside the items gives null, and a failed take leaves the count alone. Code that
    // walks a QLayout stops at that null.
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->itemAt(3), nullptr);
    EXPECT_EQ(layout->takeAt(3), nullptr);
    EXPECT_EQ(layout->count(), 3);
    // takeAt hands the item over to the caller, hence the delete; the card it wrapped stays with
    // the frame.
    delete layout->takeAt(0);
    EXPECT_EQ(layout->count(), 2);
    delete layout;
}

// Per axis, the hint is the larger of 100x70 and the biggest item hint, plus one spacing per item;
// the minimum has no such floor. A 50x40 item at spacing 5 gives 105x75, with a minimum of 35x25.
// An empty layout gives zero, not the floor.
TEST(CardLayoutTest, SizeHintStartsAtACardForAnyItem) {
    CardLayout empty;
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_EQ(empty.minimumSize(), QSize(0, 0));

    QWidget widget;
    struct Case {
        int spacing;
        QSize hint;
    };
    for (const Case& c : {Case{0, QSize(100, 70)}, Case{5, QSize(105, 75)}}) {
        CardLayout layout;
        layout.setSpacing(c.spacing);
        layout.addItem(new FixedItem(&widget, QSize(50, 40), QSize(30, 20)));
        EXPECT_EQ(layout.sizeHint(), c.hint) << c.spacing;
        EXPECT_EQ(layout.minimumSize(), QSize(30, 20) + QSize(c.spacing, c.spacing)) << c.spacing;
    }
    // The width comes from one item and the height from the other: 150 and 90, plus two spacings
    // of 2 on each axis, make 154x94.
    CardLayout big;
    big.setSpacing(2);
    big.addItem(new FixedItem(&widget, QSize(150, 40), QSize()));
    big.addItem(new FixedItem(&widget, QSize(20, 90), QSize()));
    EXPECT_EQ(big.sizeHint(), QSize(154, 94));
}

class CustomColorActionWidgetTest : public ::testing::Test {
protected:
    // Counts the filled cells of each row and leaves out rows with none, so a grid without
    // swatches gives an empty list whatever its rowCount says.
    static QList<int> RowLengths(QGridLayout* grid) {
        QList<int> rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            int n = 0;
            for (int c = 0; c < grid->columnCount(); ++c) {
                n += grid->itemAtPosition(r, c) != nullptr ? 1 : 0;
            }
            if (n > 0) {
                rows << n;
            }
        }
        return rows;
    }
    QMenu menu;
};

TEST_F(CustomColorActionWidgetTest, SwatchesInRowsOfFourWithTheCurrentColourChecked) {
    const QStringList palette = {"#4E7985", "#7F97AE", "#75819C", "#978E80", "#717D66",
                                 "#88494E", "#976F72", "#706975", "#A19BAB", "#8C9882"};
    // A swatch's id is its index in the palette: #88494E is the sixth entry, so id 5 is checked.
    // Ten colours fill rows of 4, 4 and 2.
    auto* row = new CustomColorActionWidget("#88494E", &menu, palette, {});
    EXPECT_EQ(row->size(), QSize(120, 270));
    EXPECT_EQ(row->objectName(), "quorvel__CustomColorActionWidget");
    auto* grid1 = row->findChild<QGridLayout*>("color_grid_layout1_");
    auto* grid2 = row->findChild<QGridLayout*>("color_grid_layout2_");
    EXPECT_EQ(RowLengths(grid1), QList<int>({4, 4, 2}));
    EXPECT_EQ(grid1->horizontalSpacing(), 13);
    EXPECT_EQ(grid1->verticalSpacing(), 10);
    EXPECT_EQ(row->scheme1_group()->checkedId(), 5);
    EXPECT_EQ(RowLengths(grid2), QList<int>());
    EXPECT_EQ(row->findChild<QLabel*>("label_2")->text(), QStringLiteral("配色方案2"));
    EXPECT_EQ(row->findChild<QPushButton*>("more_bt_")->text(), QStringLiteral("更多颜色"));

    // Colours are matched as text, case included, so the lower-case form checks nothing and
    // checkedId gives -1.
    auto* lower = new CustomColorActionWidget("#88494e", &menu, palette, palette);
    EXPECT_EQ(lower->scheme1_group()->checkedId(), -1);
    // Each scheme has a button group of its own, so a colour present in both palettes is checked
    // in both.
    auto* both = new CustomColorActionWidget("#4E7985", &menu, palette, palette);
    EXPECT_EQ(both->scheme1_group()->checkedId(), 0);
    EXPECT_EQ(both->scheme2_group()->checkedId(), 0);
}

TEST_F(CustomColorActionWidgetTest, ClicksReportTheColourOrAskForMore) {
    auto* row = new CustomColorActionWidget("#7F97AE", &menu, {"#4E7985", "#7F97AE"}, {"#101010"});
    row->show();
    QSignalSpy colours(row, &CustomColorActionWidget::changeColor);
    QSignalSpy more(row, &CustomColorActionWidget::clickMore);
    // This swatch is checked already, so the click changes no state. It must still report its
    // colour, which a signal sent only on a change would not do.
    auto* checked = qobject_cast<QRadioButton*>(row->scheme1_group()->button(1));
    QTest::mouseClick(checked, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(row->scheme2_group()->button(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(row->findChild<QPushButton*>("more_bt_"), Qt::LeftButton);
    ASSERT_EQ(colours.size(), 2);
    EXPECT_EQ(colours[0][0].toString(), "#7F97AE");
    EXPECT_EQ(colours[1][0].toString(), "#101010");
    EXPECT_EQ(more.size(), 1);
}

// Cancelling must not lose the name: Escape leaves the field hidden and its text empty, yet
// KeptText still gives what StartEdit was called with.
TEST(RenameLineEditTest, EscapeThenFocusLossHandsTheOwnerTheStartingText) {
    QWidget row;
    auto* edit = new RenameLineEdit(&row);
    auto* other = new QLineEdit(&row);
    other->move(0, 40);
    EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    QStringList names;
    // The owner's rule: finish only a visible editor, then take the kept text.
    QObject::connect(edit, &QLineEdit::editingFinished, [&] {
        if (edit->isVisible()) {
            edit->FinishEdit();
        }
        // QLineEdit can emit editingFinished on Return and again when focus leaves, so one edit
        // may add several names. The checks read only the last.
        names << edit->KeptText();
    });
    row.show();
    row.activateWindow();
    // Focus moves only within an active window; without this wait, other->setFocus() might bring
    // the editor no focus loss.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));

    edit->StartEdit(QStringLiteral("我的作品"));
    EXPECT_TRUE(edit->isVisible());
    // The starting text is selected as a whole, so the first key replaces it: typing B further
    // down gives B alone, not the old name with B added.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("我的作品"));
    QTest::keyClicks(edit, "new");
    QTest::keyClick(edit, Qt::Key_Escape);
    other->setFocus();
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QStringLiteral("我的作品"));

    edit->StartEdit(QStringLiteral("我的作品"));
    QTest::keyClicks(edit, "B");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(names.last(), "B");
    EXPECT_FALSE(edit->isVisible());
}

// Each key that alters the text sends one ChangeText, so two letters and two backspaces make four.
// The colour is looked for at the end of the style sheet and must stay its last declaration.
TEST(QuorvelSearchTest, AnnouncesEveryChangeAndTurnsWhiteWhileFilled) {
    QuorvelSearch search;
    auto* line = search.findChild<QLineEdit*>("search_line_");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->placeholderText(), QStringLiteral("搜索"));
    EXPECT_TRUE(line->styleSheet().endsWith("color: #9C9EA0;"));
    EXPECT_FALSE(search.findChild<QLabel*>("search_icon_")->pixmap().isNull());
    QSignalSpy changes(&search, &QuorvelSearch::ChangeText);
    QTest::keyClicks(line, "ab");
    EXPECT_TRUE(line->styleSheet().endsWith("color: white;"));
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(changes.size(), 4);
    EXPECT_TRUE(line->styleSheet().endsWith("color: #9C9EA0;"));
    EXPECT_EQ(search.Text(), QString());
}

// Escape cancels a search: it clears the text, and no shortcut of the window
// acts; on an empty field it goes on, and the dialog holding it closes.
TEST(QuorvelSearchTest, EscapeClearsTheSearchThenGoesOnToTheWindow) {
    QDialog dialog;
    auto* search = new QuorvelSearch(&dialog);
    int window_escapes = 0;
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), &dialog), &QShortcut::activated,
                     [&window_escapes] { ++window_escapes; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* line = search->LineEdit();
    line->setFocus();
    QTest::keyClicks(line, "ab");
    // Created after the typing, so it counts the clearing alone: removing both letters with one
    // Escape is a single change.
    QSignalSpy changes(search, &QuorvelSearch::ChangeText);
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(search->Text(), QString());
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(line->styleSheet().endsWith("color: #9C9EA0;"));
    // Qt offers a key to the focused widget as a shortcut override before any shortcut fires, so
    // the field has to claim this Escape at that stage; clearing on the key press alone would be
    // too late.
    EXPECT_EQ(window_escapes, 0);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(window_escapes, 1);
}

// Members are built before the constructor body and destroyed after the destructor body, so both
// LogOut calls run while the data root exists. The holder, declared after the root, is destroyed
// before it.
class LoginButtonTest : public ::testing::Test {
protected:
    LoginButtonTest() { LogOut(); }
    ~LoginButtonTest() override { LogOut(); }

    static UserAccount* Account() { return Singleton<UserAccount>::Instance(); }
    static void LogIn(const QString& name, const QString& avatar_url) {
        Account()->set_access_token("access");
        Account()->set_refresh_token("refresh");
        Account()->set_union_id("union");
        Account()->set_name(name);
        Account()->set_avatar_url(avatar_url);
    }
    static void LogOut() {
        Account()->set_access_token(QString());
        Account()->set_refresh_token(QString());
        Account()->set_union_id(QString());
        Account()->set_avatar_url(QString());
    }
    static QImage Shown(const LoginButton& button) { return button.avatar().pixmap().toImage(); }

    test::ScopedDataRoot root;
    QWidget holder;
};

// The limit is inclusive: a name exactly as wide is kept whole, and one pixel less cuts it to a
// leading part plus three dots.
TEST_F(LoginButtonTest, NameIsCutWithAnEllipsisOnlyPastTheLimit) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString name = QStringLiteral("一位名字很长很长的用户");
    const int width = metrics.boundingRect(name).width();
    EXPECT_EQ(LoginButton::ElidedName(name, metrics, width), name);
    const QString cut = LoginButton::ElidedName(name, metrics, width - 1);
    EXPECT_TRUE(cut.endsWith("..."));
    EXPECT_LT(cut.size(), name.size() + 3);
    EXPECT_TRUE(name.startsWith(cut.chopped(3)));
    // A name of astral characters is never split inside a pair.
    const QString astral = QString::fromUcs4(U"\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5");
    // Each of the six characters takes two UTF-16 units, so an odd length without the dots would
    // mean half a pair was left.
    const QString cut_astral = LoginButton::ElidedName(astral, metrics, metrics.boundingRect(astral).width() / 2);
    EXPECT_EQ(cut_astral.chopped(3).size() % 2, 0);
}

TEST_F(LoginButtonTest, SignedOutShowsTheInvitationAndNoLogoutIcon) {
    auto* button = new LoginButton(&holder);
    EXPECT_EQ(button->name_label().text(), QStringLiteral("点击登录账户"));
    EXPECT_EQ(holder.size(), QSize(button->name_label().width() + 80, 50));
    EXPECT_EQ(Shown(*button), QPixmap(":/img/home/login_default").toImage());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    // The holder is never shown, so isVisible would be false whatever the hover did; isHidden
    // reads the label's own state.
    EXPECT_TRUE(button->logout_label().isHidden());
}

TEST_F(LoginButtonTest, SignedInShowsTheNameTheAvatarFileAndTheLogoutIconOnHover) {
    QImage face(8, 8, QImage::Format_RGB32);
    face.fill(Qt::red);
    // The picture must be on disk before the button is built, as nothing asks for an avatar update
    // before the pixel check.
    ASSERT_TRUE(face.save(UserAccount::LocalImagePath("https://cdn.example/u/face.png")));
    LogIn(QStringLiteral("小明"), "https://cdn.example/u/face.png");
    auto* button = new LoginButton(&holder);
    holder.show();
    EXPECT_EQ(button->name_label().text(), QStringLiteral("小明"));
    EXPECT_EQ(holder.size(), QSize(button->name_label().width() + 100, 50));
    EXPECT_EQ(Shown(*button).pixel(4, 4), QColor(Qt::red).rgb());

    QSignalSpy logout(button, &LoginButton::SnLogoutClickedByLoginBt);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_TRUE(button->logout_label().isVisible());
    QTest::mouseClick(const_cast<QLabel*>(&button->logout_label()), Qt::LeftButton);
    EXPECT_EQ(logout.size(), 1);

    // A stock avatar address shows the default even with a file of that name.
    const QString tail = UserAccount::DefaultAvatarTails().value(0);
    // The format is named because QImage otherwise takes it from the file's suffix, which the tail
    // need not have.
    ASSERT_TRUE(face.save(UserAccount::LocalImagePath("https://cdn.example" + tail), "PNG"));
    Account()->set_avatar_url("https://cdn.example" + tail);
    button->UpdateAvatar();
    EXPECT_EQ(Shown(*button), QPixmap(":/img/home/login_default").toImage());

    // Signing out under the mouse drops the icon and shrinks the holder.
    LogOut();
    // No leave event is sent, so this call alone has to remove the icon. The holder's width drops
    // from label plus 100 to label plus 80.
    button->UpdateUserInfo();
    EXPECT_FALSE(button->logout_label().isVisible());
    EXPECT_EQ(holder.size(), QSize(button->name_label().width() + 80, 50));
}

// With border 2 the pen is centred on a circle 2 px inside the widget, so the ring covers about 1
// to 3 px from the top, and (20, 2) lies on it.
TEST(AvatarIconTest, PaintsThePictureInsideARing) {
    AvatarIcon avatar;
    avatar.setFixedSize(40, 40);
    QPixmap blue(40, 40);
    blue.fill(Qt::blue);
    avatar.setPixmap(blue);
    avatar.set_border_width(2);
    avatar.set_border_color(QColor(188, 190, 191));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels the widget does not paint
    // stay transparent.
    avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixel(20, 20), QColor(Qt::blue).rgba());
    // Outside the circle nothing is drawn; on it lies the ring.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    const QColor ring = QColor::fromRgba(image.pixel(20, 2));
    EXPECT_NEAR(ring.red(), 188, 16);
    EXPECT_NEAR(ring.blue(), 191, 16);
}

// The picture cut to the circle is kept between paints: it looks as when it was
// clipped on each paint, and follows a new picture, size or ring.
TEST(AvatarIconTest, TheKeptCutLooksAsAClipOnEachPaintAndFollowsChanges) {
    // The diagonal split makes the picture vary by position, so a wrong scale or offset shows up,
    // which a plain colour would hide.
    const auto Picture = [](const QColor& from, const QColor& to) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                image.setPixelColor(x, y, x + y < 64 ? from : to);
            }
        }
        return QPixmap::fromImage(image);
    };
    const auto Clipped = [](const QSize& size, const QPixmap& picture, int border) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(63, 66, 68));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect inner = QRect(QPoint(), size).adjusted(border, border, -border, -border);
        QPainterPath circle;
        circle.addEllipse(inner);
        painter.save();
        painter.setClipPath(circle);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(inner, picture);
        // The clip has to be lifted before the ring is drawn, since half the pen's width lies
        // outside the circle and would be cut off.
        painter.restore();
        painter.setPen(QPen(QColor(188, 190, 191), border));
        painter.drawEllipse(inner);
        return image;
    };
    AvatarIcon avatar;
    avatar.set_border_color(QColor(188, 190, 191));
    const auto Rendered = [&avatar] {
        QImage image(avatar.size(), QImage::Format_ARGB32_Premultiplied);
        // The same opaque fill as in the reference: antialiased edges blend with what lies
        // beneath, and image equality allows no differing pixel.
        image.fill(QColor(63, 66, 68));
        avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QPixmap first = Picture(Qt::red, Qt::yellow);
    const QPixmap second = Picture(Qt::blue, Qt::green);
    avatar.setFixedSize(36, 36);
    avatar.setPixmap(first);
    EXPECT_EQ(Rendered(), Clipped(QSize(36, 36), first, 1));
    EXPECT_EQ(Rendered(), Clipped(QSize(36, 36), first, 1)) << "painted again from what was kept";
    // From here each step changes one input while an earlier cut is kept: picture, size, then
    // border. A stale cut would not match; at the end, size 30 with border 3 leaves the picture
    // 24x24, where border 1 left 28x28.
    avatar.setPixmap(second);
    EXPECT_EQ(Rendered(), Clipped(QSize(36, 36), second, 1));
    avatar.setFixedSize(30, 30);
    EXPECT_EQ(Rendered(), Clipped(QSize(30, 30), second, 1));
    avatar.set_border_width(3);
    EXPECT_EQ(Rendered(), Clipped(QSize(30, 30), second, 3));
}

}  // namespace
}  // namespace quorvel
