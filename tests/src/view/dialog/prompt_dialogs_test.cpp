/*
 * Runs the small prompt dialogs as a person would, by clicks and keys, and checks their result
 * codes, signals, looks, placement and deletion. Modal ones go through Run(), or have a zero timer
 * set before a blocking call, so the action happens inside the dialog's own event loop. The
 * fixture resets DialogSeams and replaces only the toast, which leaves the other seams real;
 * OpenedPages catches http and https pages where a test needs them. Self-deleting dialogs are held
 * in a QPointer and looked at after the deferred deletions have been sent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

#include "../../core/support/check_box_look.h"
#include "../../services/services_test_support.h"
#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/about_qv_dialog.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_hint_dialog.h"
#include "view/dialog/export_no_tag_dialog.h"
#include "view/dialog/feedback_dialog.h"
#include "view/dialog/op_sel_dialog.h"
#include "view/dialog/item_short_cut_key_show.h"
#include "view/dialog/save_tips_dialog.h"
#include "view/dialog/shortcut_key_show_dialog.h"
#include "view/dialog/sing_method_dialog.h"
#include "view/dialog/user_agreement_dialog.h"
#include "view/util/dialog_placement.h"
#include "view/util/screen_util.h"
#include "view/util/stray_click_guard.h"

namespace quorvel::test {

// Records the pages the dialogs ask the desktop to open.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the handler's slot by its name, which is why the class needs Q_OBJECT
    // and the moc include at the end. Other schemes are not caught here.
    OpenedPages() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    // The handlers are registered for the whole process, so they are taken back before the object
    // they point to is gone.
    ~OpenedPages() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> pages;

public slots:
    void Open(const QUrl& url) { pages.append(url); }
};

class PromptDialogsTest : public ::testing::Test {
protected:
    // Starts from the real seams, whatever an earlier test installed, and takes over the toast
    // alone.
    PromptDialogsTest() {
        DialogSeams::Reset();
        DialogSeams::Get().toast = [this](int level, const QString& text) { toasts.append({level, text}); };
    }
    // The toast seam holds `this`, so it is reset before the fixture goes. The deferred deletions
    // then dispose of dialogs that closed during the test.
    ~PromptDialogsTest() override {
        DialogSeams::Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the address where the dialogs look up their pages; the settings scope of the fixture
    // is there to bound such changes to the test.
    static void SetPage(const char* key, const QString& address) {
        Singleton<ModelProvider>::Instance()->SetSetting("server", key, address);
    }
    // Runs `dialog` modally while `act` works on it from inside the loop.
    static int Run(QDialog* dialog, const std::function<void(QDialog*)>& act) {
        // The timer has to be set before exec(), which returns only when the dialog ends. An
        // action that does not end the dialog would leave the test hanging, so actions that may
        // fail call done(-2), a code that no expected answer uses.
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, act] {
            if (guard) {
                act(guard);
            }
        });
        return dialog->exec();
    }
    template <typename T>
    static T* Child(QWidget* dialog, const char* name) {
        // Returns null after reporting the name, as ASSERT cannot be used in a function with a
        // result.
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Click(QWidget* dialog, const char* name) {
        QTest::mouseClick(Child<QWidget>(dialog, name), Qt::LeftButton);
    }

    SettingsScope settings;
    QList<QPair<int, QString>> toasts;
};

// --- Save prompt ---

TEST_F(PromptDialogsTest, SavePromptAnswersAndOnlyDontSaveDropsTheEdits) {
    // The three outcomes are 1 for save, 0 for dropping the edits and -1 for staying; Escape and
    // closing the window must count as staying, not as dropping.
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        int result;
    };
    const Case cases[] = {
        {"save", [](QDialog* d) { Click(d, "save_bt"); }, 1},
        {"don't save", [](QDialog* d) { Click(d, "not_save_bt"); }, 0},
        {"cancel", [](QDialog* d) { Click(d, "cancel_bt"); }, -1},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, -1},
        // Return saves: the prompt shown, Qt would make the first auto-default
        // button ("不保存") the default and drop the edits on Return.
        {"return", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
        // The person's Return goes to the button the shown prompt gave the focus
        // ("不保存", the first), or to the one they moved it to: it saves all the same.
        {"return on the focused button",
         [](QDialog* d) {
             // Without an active window there is no focused button to send the key to. The failure
             // is noted and the loop ended, since nothing else would close the prompt.
             if (!QTest::qWaitForWindowActive(d) || d->focusWidget() == nullptr) {
                 ADD_FAILURE() << "the prompt has not the keys";
                 d->done(-2);
                 return;
             }
             QTest::keyClick(d->focusWidget(), Qt::Key_Return);
         },
         1},
        {"return after tab",
         [](QDialog* d) {
             if (!QTest::qWaitForWindowActive(d)) {
                 ADD_FAILURE() << "the prompt has not the keys";
                 d->done(-2);
                 return;
             }
             // Tab moves on from the save button, so Return arrives at some other button and must
             // still save.
             Child<QPushButton>(d, "save_bt")->setFocus();
             QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
             QTest::keyClick(d->focusWidget(), Qt::Key_Return);
         },
         1},
        {"close", [](QDialog* d) { d->close(); }, -1},
    };
    for (const Case& c : cases) {
        QPointer<SaveTipsDialog> dialog(new SaveTipsDialog());
        EXPECT_EQ(Run(dialog, c.act), c.result) << c.name;
        // Closing only schedules the deletion; once the event is sent, the null QPointer proves
        // that the prompt disposes of itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << c.name << ": not deleted";
    }
}

TEST_F(PromptDialogsTest, SavePromptIsFixedAndDontSaveIsNotTheDefault) {
    SaveTipsDialog dialog;
    EXPECT_EQ(dialog.minimumSize(), QSize(360, 180));
    EXPECT_EQ(dialog.maximumSize(), QSize(360, 180));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Child<QLabel>(&dialog, "label_2")->text(), QStringLiteral("工程尚未保存"));
    EXPECT_FALSE(Child<QPushButton>(&dialog, "not_save_bt")->isDefault());
    // This prompt deletes itself on close, which must not happen to an object on the stack.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
}

// --- Singing-method confirmation ---

TEST_F(PromptDialogsTest, SingMethodReportsTheOptionOnceAndTheAnswerBeforeClosing) {
    struct Case {
        const char* button;
        bool save;
        int result;
    };
    // Both buttons run through the same steps, so the answer and the result are seen to change
    // together: true with 1, false with 0.
    for (const Case& c : {Case{"post_bt", true, 1}, Case{"cancel_bt", false, 0}}) {
        auto* dialog = new SingMethodDialog();
        EXPECT_EQ(dialog->minimumSize(), QSize(384, 227));
        EXPECT_EQ(dialog->maximumSize(), QSize(384, 227));
        QSignalSpy option(dialog, &SingMethodDialog::CreatePatternToSaveInfo);
        QSignalSpy answer(dialog, &SingMethodDialog::SaveInfo);
        bool visible_at_answer = false;
        // Looks at the dialog at the moment of the signal; after Run() it is closed in any case,
        // and the order could no longer be seen.
        QObject::connect(dialog, &SingMethodDialog::SaveInfo, [&] { visible_at_answer = dialog->isVisible(); });
        const int result = Run(dialog, [&c](QDialog* d) {
            // The only button of its group: a second click leaves it chosen.
            Click(d, "radioButton");
            Click(d, "radioButton");
            Click(d, c.button);
        });
        EXPECT_EQ(result, c.result) << c.button;
        // Two clicks on the option and one signal: the second click does not change the button, so
        // it is not reported again.
        ASSERT_EQ(option.count(), 1) << c.button;
        EXPECT_TRUE(option.at(0).at(0).toBool());
        ASSERT_EQ(answer.count(), 1) << c.button;
        EXPECT_EQ(answer.at(0).at(0).toBool(), c.save);
        EXPECT_TRUE(visible_at_answer) << "SaveInfo comes before the dialog closes";
    }
}

// Return confirms the switch whichever control has the focus; Escape closes
// without an answer, which the tool bar reads as a cancel.
TEST_F(PromptDialogsTest, SingMethodConfirmsOnReturnAndEscapeGivesNoAnswer) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        int result;
        QList<bool> answers;
    };
    // Keys go to the focused control, where a person's would, or to the dialog when nothing has
    // the focus. Escape ends with 0 like the cancel button, but the empty list of answers tells
    // the two apart.
    const Case cases[] = {
        {"return", [](QDialog* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return); }, 1,
         {true}},
        {"return on the option",
         [](QDialog* d) {
             auto* option = Child<QWidget>(d, "radioButton");
             option->setFocus();
             QTest::keyClick(option, Qt::Key_Return);
         },
         1, {true}},
        {"escape", [](QDialog* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape); }, 0, {}},
    };
    for (const Case& c : cases) {
        auto* dialog = new SingMethodDialog();
        QList<bool> answers;
        // A list rather than the last value, so a doubled answer or an unexpected one shows up.
        QObject::connect(dialog, &SingMethodDialog::SaveInfo, [&answers](bool save) { answers << save; });
        EXPECT_EQ(Run(dialog, c.act), c.result) << c.name;
        EXPECT_EQ(answers, c.answers) << c.name;
    }
}

// --- Export label notices ---

// Only the labelled button (pointer, or Tab and Space) asks for the unlabelled
// version; Return exports as is and Escape cancels.
TEST_F(PromptDialogsTest, ExportHintAsksForTheUnlabelledVersionOnlyByItsButton) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        int result;
    };
    // Three outcomes again: 1 exports as is, kWithoutLabel asks for the other version, and 0
    // cancels.
    const Case cases[] = {
        {"直接导出", [](QDialog* d) { Click(d, "btn_2"); }, 1},
        {"导出无AI标识版本", [](QDialog* d) { Click(d, "btn_1"); }, ExportHintDialog::kWithoutLabel},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
        {"return", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
        {"return on the focused other button",
         [](QDialog* d) {
             // The worst place for the focus: Return must still export as is, though this button
             // would ask for the unlabelled version.
             Child<QPushButton>(d, "btn_1")->setFocus();
             QTest::keyClick(d->focusWidget(), Qt::Key_Return);
         },
         1},
        {"tab and space",
         [](QDialog* d) {
             // Starting from the second button, Backtab steps back to the first one and Space
             // presses it. This is the way by keys that is meant to work.
             Child<QPushButton>(d, "btn_2")->setFocus();
             QTest::keyClick(d->focusWidget(), Qt::Key_Backtab);
             QTest::keyClick(d->focusWidget(), Qt::Key_Space);
         },
         ExportHintDialog::kWithoutLabel},
    };
    for (const Case& c : cases) {
        ExportHintDialog dialog;
        EXPECT_EQ(dialog.size(), QSize(340, 196));
        EXPECT_EQ(Run(&dialog, c.act), c.result) << c.name;
        // The notice is made on the stack here, so it must not delete itself when it closes.
        EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));
    }
}

TEST_F(PromptDialogsTest, StatementBoxShowsOnTheDarkBodyBeforeItIsTicked) {
    InitImageResources();  // the editor loads its images at start
    ExportNoTagDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Taken before a click on the box, so it is the unticked picture that has to stand out from
    // the body.
    const test::CheckBoxLook look = test::LookOf(Child<QCheckBox>(&dialog, "checkBox"));
    EXPECT_EQ(look.size, QSize(16, 16));
    // More than 80 steps of lightness, out of 255, between the box's lightest point and the
    // corner.
    EXPECT_GT(look.lightest, look.corner.lightness() + 80);
}

TEST_F(PromptDialogsTest, StatementExportsOnlyWhenTickedAtThePress) {
    // Installed before the dialog runs, so the press on the statement link is recorded and no
    // browser starts.
    OpenedPages opened;
    SetPage(ExportNoTagDialog::kStatementPageKey, QStringLiteral("https://pages.example/statement"));
    ExportNoTagDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(410, 212));
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));
    auto* agree = Child<QPushButton>(&dialog, "btn_3");
    auto* tick = Child<QCheckBox>(&dialog, "checkBox");
    // The style sheet of the agree button is noted once ticked and once unticked, because it is
    // the button's colours that tell the person whether the press will work.
    QStringList styles;
    bool open_after_presses = false;
    // Two presses without a tick give two toasts, and the link opens its page. The box is ticked
    // and cleared again, so the third press is refused as well: the state at the press counts, not
    // an earlier tick. The last tick and press end the dialog with 1.
    const int result = Run(&dialog, [&](QDialog* d) {
        Click(d, "btn_3");
        Click(d, "btn_3");
        Click(d, "btn_1");
        tick->click();
        styles << agree->styleSheet();
        tick->click();
        styles << agree->styleSheet();
        Click(d, "btn_3");
        // Read inside the loop, after three refused presses, because the accepted press that
        // follows closes the dialog.
        open_after_presses = d->isVisible();
        tick->click();
        Click(d, "btn_3");
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(open_after_presses);
    const QPair<int, QString> asked(kToastError, QStringLiteral("请阅读并勾选责任声明"));
    // One toast for each refused press and none for the accepted one.
    EXPECT_EQ(toasts, (QList<QPair<int, QString>>{asked, asked, asked}));
    ASSERT_EQ(styles.size(), 2);
    EXPECT_TRUE(styles[0].contains(QLatin1String("color:white;")) && styles[0].contains(QLatin1String("#FF3A3A")))
        << styles[0].toStdString();
    EXPECT_TRUE(styles[1].contains(QLatin1String("#777777")) && styles[1].contains(QLatin1String("#282C30")))
        << styles[1].toStdString();
    EXPECT_EQ(opened.pages, QList<QUrl>{QUrl(QStringLiteral("https://pages.example/statement"))});

    // The same object is run a second time, and its cancel gives 0 although the first run was
    // accepted.
    EXPECT_EQ(Run(&dialog, [](QDialog* d) { Click(d, "btn_2"); }), 0);
}

// --- About ---

TEST_F(PromptDialogsTest, AboutShowsVersionAndTheTwoPagesAndEndsDeleted) {
    OpenedPages opened;
    SetPage("user_agreement_url", QStringLiteral("https://pages.example/agreement"));
    SetPage("privacy_policy_url", QStringLiteral("https://pages.example/privacy"));
    QPointer<AboutQvDialog> dialog(new AboutQvDialog());
    EXPECT_EQ(dialog->size(), QSize(360, 254));
    // Only the width is pinned by these limits; the height is checked through the size.
    EXPECT_EQ(dialog->minimumWidth(), 360);
    EXPECT_EQ(dialog->maximumWidth(), 360);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("关于Corvane Vireon · Quorvel"));
    EXPECT_EQ(Child<QLabel>(dialog, "version_name_text_label")->text(),
              QStringLiteral("当前版本：1.2.5    build：43"));
    EXPECT_FALSE(Child<QLabel>(dialog, "logo_img")->pixmap().isNull());
    EXPECT_FALSE(Child<QLabel>(dialog, "app_name_logo_lb_")->pixmap().isNull());
    dialog->show();
    // Child visibility says nothing while the dialog is hidden, so it is checked after show(); the
    // third button stays hidden even then.
    EXPECT_FALSE(Child<QWidget>(dialog, "bt3")->isVisible());
    EXPECT_TRUE(Child<QWidget>(dialog, "bt1")->isVisible());
    EXPECT_TRUE(Child<QWidget>(dialog, "bt2")->isVisible());
    // A page link does two things: it opens its page and ends the dialog, which then deletes
    // itself.
    Click(dialog, "bt1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(opened.pages, QList<QUrl>{QUrl(QStringLiteral("https://pages.example/agreement"))});

    // An address the browser must not take: nothing opens, the dialog still ends.
    SetPage("privacy_policy_url", QStringLiteral("file:///etc/passwd"));
    dialog = new AboutQvDialog();
    dialog->show();
    Click(dialog, "bt2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // Still the one page from the first half. The recorder catches web schemes only, so the
    // dialog's end above and this count together describe the refused address.
    EXPECT_EQ(opened.pages.size(), 1);
}

// Return and Enter close the notice as a read one; neither is a press of the
// first page link, which would open the user agreement in the browser.
TEST_F(PromptDialogsTest, AboutReturnClosesItAndOpensNoPage) {
    OpenedPages opened;
    SetPage("user_agreement_url", QStringLiteral("https://pages.example/agreement"));
    // The main Return key and the keypad's Enter are different key codes in Qt, so both are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QPointer<AboutQvDialog> dialog(new AboutQvDialog());
        const int result = Run(dialog, [key](QDialog* d) {
            QTest::keyClick(d, key);
            // The deletion waits for the event loop, so the dialog can still be asked after the
            // key. If it is still open, -2 ends the loop and the result check fails instead of the
            // test hanging.
            if (d->isVisible()) {
                d->done(-2);  // Return left it open
            }
        });
        EXPECT_EQ(result, QDialog::Accepted) << key;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << key;
    }
    EXPECT_TRUE(opened.pages.isEmpty());
}

TEST_F(PromptDialogsTest, AboutKeyOneTurnsTheLimiterOnOncePerPress) {
    ModelProvider* settings_bus = Singleton<ModelProvider>::Instance();
    // Reads the stored setting afresh at each call, with off as the fallback, so it shows what the
    // key press wrote.
    const auto limiter = [settings_bus] {
        return settings_bus->GetBoolSetting("preferences", "preferences peak limiter", false);
    };
    AboutQvDialog dialog;
    // The dialog deletes itself on close and is on the stack here, so that is turned off.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_1);
    EXPECT_TRUE(limiter());
    EXPECT_EQ(toasts, (QList<QPair<int, QString>>{{0, QStringLiteral("已开启limiter")}}));

    // Held down: the repeats write nothing more.
    settings_bus->SetSetting("preferences", "preferences peak limiter", false);
    // The last argument marks the event as an auto-repeat. The setting was put back to off just
    // before, so a write by the repeat would be seen as well as a second toast.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), true);
    QApplication::sendEvent(&dialog, &repeat);
    EXPECT_FALSE(limiter());
    EXPECT_EQ(toasts.size(), 1);

    // The keypad's 1 counts as the same key despite its modifier, and a new press writes and
    // reports again.
    QTest::keyClick(&dialog, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(limiter());
    EXPECT_EQ(toasts.size(), 2);
    // Another digit does nothing, so the count stays at two.
    QTest::keyClick(&dialog, Qt::Key_2);
    EXPECT_EQ(toasts.size(), 2);
}

// --- Feedback ---

TEST_F(PromptDialogsTest, FeedbackLinkOpensTheServicePageOnEachLeftPressOnly) {
    OpenedPages opened;
    // The address already has a query of its own, so the additions have to be joined to it rather
    // than put behind a second question mark.
    SetPage(FeedbackDialog::kServicePageKey, QStringLiteral("https://help.example/service?lang=zh"));
    QPointer<FeedbackDialog> dialog(new FeedbackDialog());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("反馈"));
    EXPECT_FALSE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->minimumSize(), QSize(360, 180));
    EXPECT_EQ(dialog->maximumSize(), QSize(360, 180));
    dialog->show();
    auto* link = Child<QLabel>(dialog, "contact_lb_");
    // Checked before a left press has opened anything, so the empty list belongs to the right
    // button alone.
    QTest::mouseClick(link, Qt::RightButton);
    EXPECT_TRUE(opened.pages.isEmpty());
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.pages.size(), 2);
    // The page opened carries the setting's own "lang" next to the two values the dialog adds.
    const QUrlQuery query(opened.pages.first());
    EXPECT_EQ(opened.pages.first().host(), QStringLiteral("help.example"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("zh"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scope")), QStringLiteral("helpdesk"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("biz")), QStringLiteral("editor_lower_right_corner"));
    // Unlike the links in the about dialog, this one leaves its dialog open.
    EXPECT_TRUE(dialog->isVisible());

    // Without an address the link opens nothing.
    SetPage(FeedbackDialog::kServicePageKey, QString());
    // The address is changed while the dialog is open and the change counts, so it is looked up at
    // the press and not kept from the start.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened.pages.size(), 2);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// --- Shortcut list ---

TEST_F(PromptDialogsTest, KeyCaptionsSpreadShortCaptionsAndNameMissingBindings) {
    // Captions of two or three characters get a carriage return between the characters: "F1"
    // becomes "F\r1". Four or more stay as they are, except that "Alt+X" has its "Alt" spread and
    // "+X" kept together. An empty caption turns into 暂无, and one that already has its breaks is
    // left alone.
    const QPair<const char*, const char*> cases[] = {
        {"", "暂无"},          {"V", "V"},           {"F1", "F\r1"},         {"abc", "a\rb\rc"},
        {"abcd", "abcd"},      {"Alt+X", "A\rl\rt\r+X"}, {"Ctrl+K", "Ctrl+K"}, {"back\r/\rdel", "back\r/\rdel"},
    };
    for (const auto& [caption, shown] : cases) {
        EXPECT_EQ(ShortcutKeyShowDialog::KeyCaption(QString::fromUtf8(caption)), QString::fromUtf8(shown))
            << caption;
    }
}

TEST_F(PromptDialogsTest, ShortcutListHoldsTheRowsBetweenSeparatorsAndSelectsNothing) {
    QPointer<ShortcutKeyShowDialog> dialog(new ShortcutKeyShowDialog());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("快捷键"));
    EXPECT_FALSE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->minimumSize(), QSize(300, 420));
    EXPECT_EQ(dialog->maximumSize(), QSize(300, 420));
    auto* list = Child<QListWidget>(dialog, "list_widget");
    // 34 rows and 6 separators; adding or removing a shortcut moves the separator positions below
    // and the count of names as well.
    ASSERT_EQ(list->count(), 40);
    const QList<int> separators = {2, 13, 19, 24, 29, 36};
    QStringList names;
    QMap<QString, QString> captions;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // Disabled items take no selection, which the click near the end of the test relies on.
        EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled) << i;
        // The cast gives null for a separator, as it carries no row widget; that is how the two
        // kinds are told apart here.
        auto* row = qobject_cast<ItemShortCutKeyShow*>(list->itemWidget(item));
        if (separators.contains(i)) {
            EXPECT_EQ(item->sizeHint(), QSize(240, 1)) << i;
            EXPECT_EQ(row, nullptr) << i;
            continue;
        }
        EXPECT_EQ(item->sizeHint(), QSize(240, 22)) << i;
        ASSERT_NE(row, nullptr) << i;
        EXPECT_FALSE(row->isEnabled()) << i;
        EXPECT_EQ(row->size(), QSize(260, 22)) << i;
        // The labels show what the row was built with.
        EXPECT_EQ(Child<QLabel>(row, "name_lb")->text(), row->name());
        EXPECT_EQ(Child<QLabel>(row, "key_lb")->text(), row->caption());
        // The order is kept in the list and the captions go by name, so a repeated name would
        // still be counted among the 34.
        names << row->name();
        captions[row->name()] = row->caption();
    }
    ASSERT_EQ(names.size(), 34);
    EXPECT_EQ(names.last(), QStringLiteral("参数调节"));
    EXPECT_EQ(captions.value(QStringLiteral("删除")), QStringLiteral("back\r/\rdel"));
    EXPECT_EQ(captions.value(QStringLiteral("虚拟键盘")), QStringLiteral("Ctrl+K"));
    EXPECT_EQ(captions.value(QStringLiteral("选中")), QStringLiteral("F\r1"));
    // F4 picks the piano roll's cut tool; the edit menu's 分割 has its own key.
    EXPECT_EQ(captions.value(QStringLiteral("分割工具")), QStringLiteral("F\r4"));
    EXPECT_EQ(captions.value(QStringLiteral("升八度")), QStringLiteral("Shift+Up"));
    // The standard keys follow this platform's bindings (Redo and Save As show the
    // main window's own keys, which its test holds against its menu).
    const QPair<const char*, QKeySequence::StandardKey> standard[] = {{"撤销", QKeySequence::Undo},
                                                                      {"退出工程/软件", QKeySequence::Quit}};
    for (const auto& [name, key] : standard) {
        // Takes the platform's first binding. Where there is none, value(0) gives an empty
        // sequence, whose text is empty, and the expected caption becomes 暂无.
        const QString binding = QKeySequence::keyBindings(key).value(0).toString(QKeySequence::NativeText);
        EXPECT_EQ(captions.value(QString::fromUtf8(name)), ShortcutKeyShowDialog::KeyCaption(binding)) << name;
    }

    dialog->show();
    QListWidgetItem* first = list->item(0);
    // Sent to the viewport because an item view takes its mouse events there, at the centre of the
    // first row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// The list is read, not answered: Return and Enter close it as Escape does,
// wherever in it the keys are.
TEST_F(PromptDialogsTest, ShortcutListClosesOnReturnAndEnter) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QPointer<ShortcutKeyShowDialog> dialog(new ShortcutKeyShowDialog());
        const int result = Run(dialog, [key](QDialog* d) {
            // The key goes to the focused widget if it belongs to this dialog, such as the list,
            // and otherwise to the dialog itself. A list that kept the key would leave the dialog
            // open.
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused != nullptr && d->isAncestorOf(focused) ? focused : d, key);
            if (d->isVisible()) {
                d->done(-2);  // the key left it open
            }
        });
        EXPECT_EQ(result, QDialog::Accepted) << key;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << key;
    }
}

// Style sheets name their pictures by path: a missing one draws nothing at all.
TEST_F(PromptDialogsTest, TheFormsPicturesAreInTheResources) {
    InitImageResources();
    // QIcon accepts any path without complaint, so an absent picture shows only when a pixmap is
    // asked for and comes back null.
    for (const char* path :
         {":/img/tips/radio_check1", ":/img/tips/radio_uncheck1", ":/img/tips/cb_checked_corvane",
          ":/img/home/app_logo", ":/img/home/app_name_logo_small", ":/img/dialog/red_stop", ":/img/dialog/red_play",
          ":/img/singer/sample_portrait", ":/img/tips/corvane_icon", ":/img/singer/audition_play_default",
          ":/img/singer/audition_stop_hover", ":/img/singer/star_small_checked"}) {
        EXPECT_FALSE(QIcon(QString::fromLatin1(path)).pixmap(16, 16).isNull()) << path;
    }
}

// --- Placement ---

// The label notices open over the editor although their parent, the export
// settings, has just hidden itself; a dialog that placed itself keeps its place.
TEST_F(PromptDialogsTest, DialogsOpenCentredOverTheWindowWhateverTheirParent) {
    DialogPlacement placement;
    // On the application, so the filter sees the events of each window in this test, including
    // dialogs made inside the seams.
    qApp->installEventFilter(&placement);
    QWidget editor;
    editor.setGeometry(300, 200, 1000, 600);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Placement goes by this reference window, which is why a hidden parent or none at all makes
    // no difference below.
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(&editor);
    QDialog settings(&editor);
    // Shown and then hidden, to put the parent in the state the export settings are in when a
    // notice opens.
    settings.show();
    settings.hide();
    // QRect's right edge is left + width - 1, so with the geometry kept as set the centre is (799,
    // 499).
    const QPoint centre = editor.geometry().center();
    QList<QPoint> centres;
    // Must be called before the seam, which blocks until its dialog ends. The timer fires inside
    // that loop, notes where the dialog stands and closes it with Escape so that the next one can
    // open.
    const auto read_and_cancel = [&centres] {
        QTimer::singleShot(0, [&centres] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            centres << shown->geometry().center();
            QTest::keyClick(shown, Qt::Key_Escape);
        });
    };
    read_and_cancel();
    DialogSeams::Get().export_hint(&settings);
    read_and_cancel();
    DialogSeams::Get().export_no_tag(&settings);
    read_and_cancel();
    DialogSeams::Get().export_no_tag(nullptr);
    // Checked before the loop, which would pass without a single comparison if no dialog had been
    // seen.
    ASSERT_EQ(centres.size(), 3);
    for (const QPoint& shown : centres) {
        // Two points of slack, as halving odd and even sizes does not give the same whole pixel.
        EXPECT_LE((shown - centre).manhattanLength(), 2) << shown.x() << "," << shown.y();
    }

    QDialog placed(&editor);
    placed.resize(100, 50);
    // Moved before it is shown: a position set by the code itself must outweigh the centring.
    placed.move(10, 20);
    placed.show();
    EXPECT_EQ(placed.pos(), QPoint(10, 20));
    // The singleton outlives the local window, so the reference is cleared before the window goes
    // out of scope.
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(nullptr);
    qApp->removeEventFilter(&placement);
}

// A frameless question opened before the window manager placed the start page
// follows the page to its place; one the person moved stays where it was put.
TEST_F(PromptDialogsTest, AToolDialogFollowsTheWindowPlacedAfterItOpened) {
    DialogPlacement placement;
    qApp->installEventFilter(&placement);
    QWidget home;
    home.setGeometry(300, 200, 900, 560);
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(&home);
    // Asked before the page is shown, as the crash questions are.
    auto* question = new OpSelDialog(QStringLiteral("恢复工程文件"), QStringLiteral("问题"), &home);
    // open() does not block, so the test can go on to show and move the page beneath while the
    // question is up.
    question->open();
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    EXPECT_LE((question->geometry().center() - home.geometry().center()).manhattanLength(), 2);
    home.move(420, 260);
    // The question follows through events, which may come after move() has returned, so the test
    // waits for the distance instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (question->geometry().center() - home.geometry().center()).manhattanLength() <= 2; }))
        << question->x() << "," << question->y();
    // Stands for the person's own move. From here on the question must no longer follow.
    question->move(10, 20);
    home.move(500, 300);
    // Proving that nothing moves needs some time for a late event to arrive; without this pause
    // the next check could pass too early.
    QTest::qWait(20);
    EXPECT_EQ(question->pos(), QPoint(10, 20));
    // Closed while the page, which is its parent, is still there.
    question->reject();
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(nullptr);
    qApp->removeEventFilter(&placement);
}

// A row's click opens the agreement under the pointer; the double click's second
// half must neither tick the consent box nor refuse there, while a deliberate
// click does.
TEST_F(PromptDialogsTest, TheSecondHalfOfADoubleClickThatOpenedADialogDoesNotReachIt) {
    StrayClickGuard guard;
    qApp->installEventFilter(&guard);
    // `beside` shifts the second click away from the first one's place, and `reached` says whether
    // the dialog should take it.
    struct Case {
        const char* what;
        const char* under_pointer;
        int wait_ms;
        QPoint beside;
        bool reached;
    };
    // The system's own interval is used, so the late click is past it whatever the setting; 80 ms
    // are added as a margin.
    const int interval = QApplication::doubleClickInterval();
    for (const Case& row : {Case{"the second half on the box", "agree_cb", 0, {}, false},
                            Case{"the second half on 不同意并退出", "cancel_bt", 0, {}, false},
                            Case{"a click after the double-click interval", "agree_cb", interval + 80, {}, true},
                            Case{"a click on the box's text, away from the first", "agree_cb", 0, {40, 0}, true}}) {
        // Names the row in each failure below, as the checks themselves are the same for all four.
        SCOPED_TRACE(row.what);
        QWidget list;
        list.setGeometry(300, 200, 600, 400);
        auto* template_row = new QPushButton(QStringLiteral("小星星"), &list);
        template_row->setGeometry(100, 100, 300, 40);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        const QPoint clicked_at = template_row->mapToGlobal(template_row->rect().center());
        // A point a little inside the target's corner; on the consent box it is meant to fall on
        // the box rather than on its text.
        const QPoint within(8, 8);
        QPointer<UserAgreementDialog> agreement;
        QWidget* target = nullptr;
        // The dialog opens from within the first click's handler, so the second half of the double
        // click finds it under an unmoved pointer.
        QObject::connect(template_row, &QPushButton::clicked, &list, [&] {
            agreement = new UserAgreementDialog(&list);
            agreement->show();
            target = agreement->findChild<QWidget*>(QLatin1String(row.under_pointer));
            // Shifts the dialog by the distance between the wanted and the present place of the
            // point. With the click at (549, 319), the dialog at (100, 100) and the point at (150,
            // 180), the dialog moves by (399, 139) to (499, 239), and the point lies under the
            // pointer.
            agreement->move(agreement->pos() + clicked_at - target->mapToGlobal(within));
        });
        QTest::mouseClick(template_row, Qt::LeftButton, {}, template_row->rect().center());
        ASSERT_NE(agreement, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(agreement));
        // If the window manager had put the dialog elsewhere, the click would land off the target
        // and the row would prove nothing.
        ASSERT_EQ(target->mapToGlobal(within), clicked_at);
        QSignalSpy finished(agreement.data(), &QDialog::finished);
        auto* box = agreement->findChild<QCheckBox*>(QStringLiteral("agree_cb"));
        QTest::qWait(row.wait_ms);
        // The last row clicks 40 points to the right without a wait: the distance alone makes it a
        // click of its own.
        QTest::mouseClick(target, Qt::LeftButton, {}, within + row.beside);
        // The effect depends on the target: the consent box is ticked, while the refusing button
        // ends the dialog.
        const bool reached = target == box ? box->isChecked() : finished.count() == 1;
        EXPECT_EQ(reached, row.reached);
        // The refusing button may have ended the dialog already, and the QPointer is null if it
        // has been deleted since.
        if (agreement != nullptr) {
            agreement->close();
        }
    }
    qApp->removeEventFilter(&guard);
}

// --- The seams ---

TEST_F(PromptDialogsTest, SeamsRunTheRealDialogs) {
    DialogSeams& seams = DialogSeams::Get();
    QWidget window;
    window.show();
    QString seen;
    // Set before each blocking seam call. It runs in the loop of the dialog that call opens, notes
    // the object name to prove which form came up, and presses the given button to let the call
    // return.
    const auto answer_next = [&seen](const char* button) {
        QTimer::singleShot(0, [&seen, button] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            seen = shown->objectName();
            Click(shown, button);
        });
    };
    answer_next("cancel_bt");
    EXPECT_EQ(seams.ask_save(&window), DialogSeams::kCancel);
    EXPECT_EQ(seen, QStringLiteral("quorvel__SaveTipsDialog"));
    answer_next("btn_1");
    EXPECT_EQ(seams.export_hint(&window), DialogSeams::kExportWithoutLabel);
    EXPECT_EQ(seen, QStringLiteral("quorvel__ExportHintDialog"));
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // The same notice closed by Escape, so both ways out of this seam map to the seam's own
    // constants.
    EXPECT_EQ(seams.export_hint(&window), DialogSeams::kCancel);
    answer_next("btn_2");
    EXPECT_EQ(seams.export_no_tag(&window), 0);
    EXPECT_EQ(seen, QStringLiteral("quorvel__ExportNoTagDialog"));

    // This seam only builds the dialog and does not run it. There is no parent to delete it, so
    // the test does.
    QDialog* method = seams.sing_method_dialog();
    EXPECT_EQ(method->objectName(), QStringLiteral("quorvel__SingMethodDialog"));
    EXPECT_EQ(method->parent(), nullptr);
    delete method;

    QString entered;
    // Unlike the questions above, this call returns at once and delivers the text through the
    // callback, so the dialog is found among the window's children and worked on directly.
    seams.edit_text(&window, {QStringLiteral("修改人声转换地址"), QString(), std::nullopt},
                    [&entered](const QString& text) { entered = text; });
    auto* edit = window.findChild<QDialog*>(QStringLiteral("quorvel__OpEditDialog"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->windowModality(), Qt::WindowModal);
    EXPECT_EQ(Child<QLabel>(edit, "op_title")->text(), QStringLiteral("修改人声转换地址"));
    QTest::keyClicks(Child<QWidget>(edit, "content_line_edit"), QStringLiteral("https://jobs.example"));
    Click(edit, "confirm_bt");
    EXPECT_EQ(entered, QStringLiteral("https://jobs.example"));
    // The address is one line: Return confirms it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    seams.edit_text(&window, {QStringLiteral("修改人声转换地址"), QString(), std::nullopt},
                    [&entered](const QString& text) { entered = text; });
    // The deferred deletions were sent just before this second entry, so the search does not come
    // upon the first, already closed dialog of the same name.
    edit = window.findChild<QDialog*>(QStringLiteral("quorvel__OpEditDialog"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(Child<QWidget>(edit, "content_line_edit"), QStringLiteral("https://other.example"));
    QTest::keyClick(Child<QWidget>(edit, "content_line_edit"), Qt::Key_Return);
    EXPECT_EQ(entered, QStringLiteral("https://other.example"));
    EXPECT_FALSE(edit->isVisible());
    // A refused text stays in the dialog with the words under it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogSeams::TextEntry checked{QStringLiteral("修改人声转换地址"), QString(), QStringLiteral("https://in.use")};
    checked.refusal = [](const QString& text) {
        return text.startsWith(QLatin1String("https://")) ? QString() : QStringLiteral("须为 https 地址");
    };
    // Cleared because the text from the entry before would otherwise hide whether the refused one
    // reached the callback.
    entered.clear();
    seams.edit_text(&window, checked, [&entered](const QString& text) { entered = text; });
    edit = window.findChild<QDialog*>(QStringLiteral("quorvel__OpEditDialog"));
    ASSERT_NE(edit, nullptr);
    auto* field = Child<QTextEdit>(edit, "content_line_edit");
    // The third value of the entry is the text the field starts with.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("https://in.use"));
    QTest::keyClicks(field, QStringLiteral("http://plain.example"));  // replaces the selected address
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(entered.isEmpty());
    EXPECT_EQ(Child<QLabel>(edit, "hint_label")->text(), QStringLiteral("须为 https 地址"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("http://plain.example"));
    // After the refusal the text stays as typed, so it is selected again to let the new address
    // replace it rather than be added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("https://plain.example"));
    // Confirmed by the button this time, which has to pass the same check as Return.
    Click(edit, "confirm_bt");
    EXPECT_EQ(entered, QStringLiteral("https://plain.example"));
    EXPECT_FALSE(edit->isVisible());

    seams.show_about(&window);
    // The about dialog is opened without blocking, so it can be looked up and closed right after
    // the call.
    auto* about = window.findChild<AboutQvDialog*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    about->close();
    // These two seams block until their dialog closes, so the timer inside the loop reads the name
    // and closes it; the check after the call then compares that name.
    for (const auto& [open, name] :
         {QPair<std::function<void(QWidget*)>, const char*>{seams.show_feedback, "quorvel__FeedbackDialog"},
          {seams.show_shortcut_keys, "quorvel__ShortcutKeyShowDialog"}}) {
        QTimer::singleShot(0, [&seen] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            seen = shown->objectName();
            shown->close();
        });
        open(&window);
        EXPECT_EQ(seen, QString::fromLatin1(name));
    }
}

}  // namespace quorvel::test

#include "prompt_dialogs_test.moc"
