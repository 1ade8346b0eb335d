#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "../../core/support/text_fit_check.h"
#include "../../services/services_test_support.h"
#include "home_test_support.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "platform/recording_platform_integration.h"
#include "util/style_constants.h"
#include "view/common/quorvel_search.h"
#include "view/common/rename_line_edit.h"
#include "view/dialog/delete_work_dialog.h"
#include "view/home/home_works_widget.h"
#include "view/home/item_template_work_list_widget.h"
#include "view/home/item_user_work_list_widget.h"
#include "view/home/template_work_widget.h"
#include "view/home/user_work_widget.h"
#include "view/common/work_texts.h"

namespace quorvel {
namespace {

using test::WaitUntil;

TEST(WorkTextsTest, DurationsRelativeTimesAndSingers) {
    const QList<QPair<int, QString>> durations{{0, "00:00"}, {65, "01:05"}, {3600, "60:00"}, {6000, "100:00"}};
    for (const auto& [seconds, text] : durations) {
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
    }
    const QDateTime now(QDate(2026, 5, 20), QTime(14, 30, 0));
    const QList<QPair<QDateTime, QString>> times{
        {now, "刚刚"},
        {now.addSecs(-59), "59秒前"},
        {now.addSecs(-90), "1分钟前"},
        {now.addSecs(-(2 * 3600 + 5 * 60)), "2小时前"},
        {QDateTime(QDate(2026, 5, 19), QTime(23, 59, 59)), "05-19"},
        {QDateTime(QDate(2025, 12, 31), QTime(8, 0)), "12-31"},
        // A time later the same day (a clock set back) is "now", not negative.
        {now.addSecs(30), "刚刚"},
    };
    for (const auto& [time, text] : times) {
        EXPECT_EQ(FormatRelativeTime(time, now), text) << time.toString().toStdString();
    }
    EXPECT_EQ(SingersText({"A", "B", "C", "D"}), "A、B、C等");
    EXPECT_EQ(SingersText({"A", "B", "C"}), "A、B、C");
    EXPECT_EQ(SingersText({"A"}), "A");
    EXPECT_EQ(SingersText({}), "");
}

// The works panel on its own, fed by the work centre and the resources reply as
// start-up feeds it; the work database is the recording fake of the bus.
class WorksPanelTest : public ::testing::Test {
protected:
    WorksPanelTest() {
        auto platform = std::make_unique<RecordingPlatformIntegration>();
        platform_ = platform.get();
        PlatformIntegration::SetInstance(std::move(platform));
        Center()->SlLoadUserWorkInfosSuccess({});
        panel_ = std::make_unique<HomeWorksWidget>();
        panel_->InitView();
        panel_->InitData();
        panel_->show();
        // The template list comes once the panel is painted.
        EXPECT_TRUE(test::WaitUntil([this] { return panel_->template_view() != nullptr; }));
        connect_jump_ = QObject::connect(panel_.get(), &HomeWorksWidget::SlJumpCreation,
                                         [this](WorkOpenType type, int id, const QString& path) {
                                             jumps_.append({QString::number(type), QString::number(id), path});
                                         });
    }
    ~WorksPanelTest() override {
        QObject::disconnect(connect_jump_);
        panel_.reset();
        Center()->SlLoadUserWorkInfosSuccess({});
    }

    static UserWorkCenter* Center() { return Singleton<UserWorkCenter>::Instance(); }
    UserWorkWidget* Recent() const { return panel_->recent_view(); }
    TemplateWorkWidget* Templates() const { return panel_->template_view(); }
    QString Root() const { return settings_.root().Path(); }

    // A project file at `relative` under the temporary root, made with its folders.
    QString MakeProject(const QString& relative) {
        const QString path = Root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(test::WriteFile(path, "qvp3"));
        return path;
    }
    static std::shared_ptr<UserWorkInfo> Info(int id, const QString& path, const QDateTime& modified,
                                              const QStringList& singers = {}) {
        auto info = std::make_shared<UserWorkInfo>();
        info->id = id;
        info->path = path;
        info->modify_time = modified;
        info->singers = singers;
        info->duration = 65;
        return info;
    }
    void Deliver(const QList<std::shared_ptr<UserWorkInfo>>& works) { Center()->SlLoadUserWorkInfosSuccess(works); }
    static std::shared_ptr<TemplateWorkInfo> Template(const QString& path, const QStringList& singers,
                                                      const QStringList& styles) {
        auto info = std::make_shared<TemplateWorkInfo>();
        info->path = path;
        info->singers = singers;
        info->styles = styles;
        info->duration = 3600;
        return info;
    }
    QStringList RecentNames() const {
        QStringList names;
        for (int row = 0; row < Recent()->list()->count(); ++row) {
            names << Recent()->RowAt(row)->name_text();
        }
        return names;
    }
    QStringList ShownRecentNames() const {
        QStringList names;
        for (int row = 0; row < Recent()->list()->count(); ++row) {
            if (!Recent()->list()->item(row)->isHidden()) {
                names << Recent()->RowAt(row)->name_text();
            }
        }
        return names;
    }
    void Type(const QString& text) {
        QLineEdit* edit = panel_->search_box()->LineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Clicks a row of the recent list as a user does.
    void ClickRecentRow(int row) {
        QListWidget* list = Recent()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Right-clicks a row and picks `entry` from the context menu that opens.
    void ChooseFromMenu(int row, const QString& entry) {
        QListWidget* list = Recent()->list();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        list->setCurrentRow(row);
        bool chosen = false;
        // Offscreen, the first pop-up after a window of an earlier test went may
        // close at once; the user would simply open the menu again.
        for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
            QTimer::singleShot(20, list, [entry, &chosen] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr) {
                    return;
                }
                for (QAction* action : menu->actions()) {
                    if (action->text() == entry) {
                        chosen = true;
                        menu->close();
                        action->trigger();
                        return;
                    }
                }
                menu->close();
            });
            emit list->customContextMenuRequested(at);
            WaitUntil([] { return false; }, 40);
        }
        EXPECT_TRUE(chosen) << entry.toStdString();
    }
    // Renames the current row through its in-place editor, typing `name` and Return.
    void RenameRow(int row, const QString& name) {
        ChooseFromMenu(row, QStringLiteral("重命名"));
        RenameLineEdit* editor = Recent()->RowAt(row)->rename_editor();
        ASSERT_TRUE(WaitUntil([editor] { return editor->isVisible(); }, 1000));
        editor->clear();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    test::SettingsScope settings_;
    test::ToastWatch toasts_;
    RecordingPlatformIntegration* platform_ = nullptr;
    std::unique_ptr<HomeWorksWidget> panel_;
    QMetaObject::Connection connect_jump_;
    QList<QStringList> jumps_;
};

TEST_F(WorksPanelTest, TabsCountWelcomeAndTheSharedSearch) {
    EXPECT_EQ(panel_->recent_tab()->text(), "最近使用");
    EXPECT_EQ(panel_->template_tab()->text(), "模版工程");
    Deliver({});
    EXPECT_EQ(panel_->recent_tab()->text(), "最近使用（0）");
    EXPECT_TRUE(Recent()->empty_state()->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(Recent()->empty_state())->text(), UserWorkWidget::WelcomeText());
    EXPECT_FALSE(Recent()->IsListShown());

    const QDateTime now = QDateTime::currentDateTime();
    Deliver({Info(1, MakeProject("Abc/Abc.qvp3"), now.addSecs(-10)), Info(2, MakeProject("Zabc/Zabc.qvp3"), now)});
    EXPECT_EQ(panel_->recent_tab()->text(), "最近使用（2）");
    EXPECT_EQ(RecentNames(), (QStringList{"Zabc", "Abc"}));  // a second delivery replaces the rows
    emit Singleton<ModelProvider>::Instance()->SnRepLoadTemplateWorksSuccessByResource(
        {Template(MakeProject("Song/Song.qvp3"), {"A", "B", "C", "D"}, {"s1", "s2", "s3", "s4", "s5"}),
         Template(MakeProject("Other/Other.qvp3"), {"E"}, {})});
    EXPECT_EQ(panel_->template_tab()->text(), "示例工程（2）");
    EXPECT_EQ(Templates()->RowAt(0)->name_text(), "Song");
    EXPECT_EQ(Templates()->RowAt(0)->singers_text(), "A、B、C等");
    EXPECT_EQ(Templates()->RowAt(0)->styles_text(), "s1、s2、s3、s4、s5");
    EXPECT_EQ(Templates()->RowAt(0)->duration_text(), "60:00");

    // The search is case-sensitive on the file name and filters both lists.
    Type(QStringLiteral("abc"));
    EXPECT_EQ(ShownRecentNames(), QStringList{"Zabc"});
    Type(QStringLiteral("Song.q"));
    EXPECT_TRUE(Recent()->empty_state()->isVisible());
    EXPECT_FALSE(Templates()->list()->item(0)->isHidden());
    EXPECT_TRUE(Templates()->list()->item(1)->isHidden());
    Type(QStringLiteral("qvp3"));
    EXPECT_EQ(ShownRecentNames(), (QStringList{"Zabc", "Abc"}));
    EXPECT_FALSE(Templates()->list()->item(1)->isHidden());
    EXPECT_TRUE(Recent()->IsListShown());

    // Switching shows exactly one list; clicking the chosen tab again changes nothing.
    QTest::mouseClick(panel_->template_tab(), Qt::LeftButton);
    EXPECT_TRUE(Templates()->isVisible());
    EXPECT_FALSE(Recent()->isVisible());
    QTest::mouseClick(panel_->template_tab(), Qt::LeftButton);
    EXPECT_TRUE(Templates()->isVisible());
    EXPECT_FALSE(Recent()->isVisible());
    QTest::mouseClick(Templates()->list()->viewport(), Qt::LeftButton, {},
                      Templates()->list()->visualItemRect(Templates()->list()->item(0)).center());
    ASSERT_EQ(jumps_.size(), 1);
    EXPECT_EQ(jumps_[0], (QStringList{"2", "-1", Root() + "/Song/Song.qvp3"}));
    QFile::remove(Root() + "/Other/Other.qvp3");
    QTest::mouseClick(Templates()->list()->viewport(), Qt::LeftButton, {},
                      Templates()->list()->visualItemRect(Templates()->list()->item(1)).center());
    EXPECT_EQ(jumps_.size(), 1);
    EXPECT_EQ(toasts_.LastText(), "指定工程文件不存在!");
}

// The tabs swap the shared tab sheets; the lists and their scroll bars wear the
// shared list and narrow-bar sheets.
TEST_F(WorksPanelTest, TabsAndListsWearTheSharedSheets) {
    const auto expect_tabs = [this](bool recent) {
        EXPECT_EQ(panel_->recent_tab()->styleSheet(), recent ? tab_checked_style : tab_unchecked_style);
        EXPECT_EQ(panel_->template_tab()->styleSheet(), recent ? tab_unchecked_style : tab_checked_style);
        EXPECT_EQ(Recent()->isVisible(), recent);
        EXPECT_EQ(Templates()->isVisible(), !recent);
    };
    expect_tabs(true);
    QTest::mouseClick(panel_->template_tab(), Qt::LeftButton);
    expect_tabs(false);
    QTest::mouseClick(panel_->recent_tab(), Qt::LeftButton);
    expect_tabs(true);
    for (QListWidget* list : {Recent()->list(), Templates()->list()}) {
        EXPECT_EQ(list->styleSheet(), work_list_style);
        EXPECT_EQ(list->verticalScrollBar()->styleSheet(), vertical_scroll_bar_style);
    }
}

// The tabs are text only: nothing is drawn in the padding before the text,
// checked or not.
TEST_F(WorksPanelTest, TheTabsDrawNothingBeforeTheirTexts) {
    for (QRadioButton* tab : {panel_->recent_tab(), panel_->template_tab()}) {
        const QImage image = tab->grab().toImage();
        const QRgb background = image.pixel(2, image.height() / 2);
        // Inside the rounded corners and left of the 8 px padding.
        for (int y = 4; y < image.height() - 4; ++y) {
            for (int x = 2; x < 8; ++x) {
                ASSERT_EQ(image.pixel(x, y), background) << tab->objectName().toStdString() << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(WorksPanelTest, RowsShowTheirTextsAndKeepTheNewestFirst) {
    const QDateTime now = QDateTime::currentDateTime();
    const std::shared_ptr<UserWorkInfo> old = Info(1, MakeProject("Old/Old.qvp3"), now.addDays(-3), {"A", "B", "C", "D"});
    Deliver({old, Info(2, MakeProject("New/New.qvp3"), now.addSecs(-1))});
    EXPECT_EQ(RecentNames(), (QStringList{"New", "Old"}));
    EXPECT_EQ(Recent()->RowAt(1)->singers_text(), "A、B、C等");
    EXPECT_EQ(Recent()->RowAt(1)->duration_text(), "01:05");
    EXPECT_EQ(Recent()->RowAt(1)->last_modified_text(), old->modify_time.toString("MM-dd"));
    // Saving the old work moves it to the top.
    old->modify_time = now;
    emit Center()->SnWorkModifyTimeChanged();
    EXPECT_EQ(RecentNames(), (QStringList{"Old", "New"}));

    ClickRecentRow(0);
    ASSERT_EQ(jumps_.size(), 1);
    EXPECT_EQ(jumps_[0], (QStringList{"0", "1", old->path}));
    QFile::remove(old->path);
    ClickRecentRow(0);
    EXPECT_EQ(jumps_.size(), 1);
    EXPECT_EQ(toasts_.toasts.last(), qMakePair(3, QStringLiteral("指定工程文件不存在!")));
}

// Both lists with rows, in the program's font: headers, tabs and row texts fit
// their columns or are elided.
TEST_F(WorksPanelTest, EveryTextFitsItsColumn) {
    const test::ScopedProgramFont font;
    const QDateTime now = QDateTime::currentDateTime();
    const QString long_name = QStringLiteral("一首名字很长很长很长很长很长很长很长很长很长很长的新歌");
    Deliver({Info(1, MakeProject("一首名字很长很长很长很长的新歌/一首名字很长很长很长很长的新歌.qvp3"), now,
                  {"Stand-in singer", "Another singer"}),
             Info(2, MakeProject(long_name + "/" + long_name + ".qvp3"), now.addSecs(-1),
                  {"Stand-in singer", "Another singer", "A third singer", "A fourth"})});
    emit Singleton<ModelProvider>::Instance()->SnRepLoadTemplateWorksSuccessByResource(
        {Template(MakeProject(long_name + "模版/" + long_name + "模版.qvp3"),
                  {"Stand-in singer", "Another singer", "A third singer"}, {"流行", "民谣", "摇滚", "爵士", "电子", "古风"})});
    panel_->resize(panel_->sizeHint());
    QCoreApplication::processEvents();
    for (QWidget* list : {static_cast<QWidget*>(Recent()), static_cast<QWidget*>(Templates())}) {
        list->show();
        QCoreApplication::processEvents();
        const QStringList overflows = test::TextFitCheck::Overflows(list);
        EXPECT_TRUE(overflows.isEmpty()) << overflows.join(QLatin1Char('\n')).toStdString();
    }
    const QStringList tabs = test::TextFitCheck::Overflows(panel_.get());
    EXPECT_TRUE(tabs.isEmpty()) << tabs.join(QLatin1Char('\n')).toStdString();

    // A shortened name is still the whole name to the rename: Return on it changes nothing.
    QSignalSpy path_updates(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqUpdateUserWorkInfoPathByDB);
    QTest::mouseClick(panel_->recent_tab(), Qt::LeftButton);
    EXPECT_EQ(Recent()->RowAt(1)->name_text(), long_name);
    ChooseFromMenu(1, QStringLiteral("重命名"));
    RenameLineEdit* editor = Recent()->RowAt(1)->rename_editor();
    ASSERT_TRUE(WaitUntil([editor] { return editor->isVisible(); }, 1000));
    EXPECT_EQ(editor->text(), long_name);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(path_updates.count(), 0);
    EXPECT_TRUE(toasts_.toasts.isEmpty());
    EXPECT_EQ(Recent()->RowAt(1)->name_text(), long_name);
}

TEST_F(WorksPanelTest, RenameMovesTheProjectsFolderAndFileOrRefuses) {
    QSignalSpy path_updates(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqUpdateUserWorkInfoPathByDB);
    const QString project = MakeProject("A/A.qvp3");
    MakeProject("A/notes.txt");
    MakeProject("C/keep.txt");
    Deliver({Info(3, project, QDateTime::currentDateTime())});

    RenameRow(0, QStringLiteral("B"));
    const QString renamed = QDir::toNativeSeparators(Root() + "/B/B.qvp3");
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_TRUE(QFile::exists(Root() + "/B/notes.txt"));
    EXPECT_FALSE(QFile::exists(Root() + "/A"));
    EXPECT_EQ(Recent()->RowAt(0)->name_text(), "B");
    EXPECT_EQ(Center()->FindWorkInfo(3)->path, renamed);
    ASSERT_EQ(path_updates.count(), 1);
    EXPECT_EQ(path_updates[0], (QVariantList{3, renamed}));
    EXPECT_FALSE(Recent()->IsRenaming());

    const QList<QPair<QString, QString>> refusals{
        {"C", "C目录已存在，请更换名称。"},
        {"", "名称不能为空"},
        {"x/y", "重命名失败，请重新尝试更换名称～"},
        {"..", "重命名失败，请重新尝试更换名称～"},
    };
    for (const auto& [name, text] : refusals) {
        toasts_.toasts.clear();
        RenameRow(0, name);
        EXPECT_EQ(toasts_.toasts.value(0), qMakePair(3, text)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(renamed)) << name.toStdString();
    }
    // The same name, or Escape, changes nothing and says nothing.
    toasts_.toasts.clear();
    RenameRow(0, QStringLiteral("B"));
    ChooseFromMenu(0, QStringLiteral("重命名"));
    ASSERT_TRUE(WaitUntil([this] { return Recent()->RowAt(0)->rename_editor()->isVisible(); }, 1000));
    QTest::keyClicks(Recent()->RowAt(0)->rename_editor(), QStringLiteral("Q"));
    QTest::keyClick(Recent()->RowAt(0)->rename_editor(), Qt::Key_Escape);
    EXPECT_FALSE(Recent()->IsRenaming());
    EXPECT_TRUE(toasts_.toasts.isEmpty());
    EXPECT_EQ(path_updates.count(), 1);
    EXPECT_TRUE(QFile::exists(renamed));
}

TEST_F(WorksPanelTest, RenameOutsideTheProjectsOwnFolderRenamesOnlyTheFile) {
    // Saved straight into a shared folder: the folder keeps its name.
    const QString project = MakeProject("Desktop/song.qvp3");
    MakeProject("Desktop/other.qvp3");
    Deliver({Info(4, project, QDateTime::currentDateTime())});
    RenameRow(0, QStringLiteral("other"));
    EXPECT_EQ(toasts_.LastText(), "other文件已存在，请更换名称。");
    RenameRow(0, QStringLiteral("tune"));
    EXPECT_TRUE(QFile::exists(Root() + "/Desktop/tune.qvp3"));
    EXPECT_TRUE(QFile::exists(Root() + "/Desktop/other.qvp3"));
    EXPECT_EQ(Center()->FindWorkInfo(4)->path, QDir::toNativeSeparators(Root() + "/Desktop/tune.qvp3"));

    // A folder named as the project that already holds the new file name: refused
    // before the folder moves.
    const QString own = MakeProject("D/D.qvp3");
    MakeProject("D/E.qvp3");
    Deliver({Info(5, own, QDateTime::currentDateTime())});
    RenameRow(0, QStringLiteral("E"));
    EXPECT_EQ(toasts_.LastText(), "E文件已存在，请更换名称。");
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(QFile::exists(Root() + "/E"));
}

// Renaming a project's own folder takes the other works saved in it along: their
// rows keep opening their files, at the folder's new place.
TEST_F(WorksPanelTest, RenameCarriesTheOtherWorksOfTheFolderAlong) {
    QSignalSpy path_updates(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqUpdateUserWorkInfoPathByDB);
    const QDateTime now = QDateTime::currentDateTime();
    Deliver({Info(3, MakeProject("A/A.qvp3"), now), Info(4, MakeProject("A/take2.qvp3"), now.addSecs(-1)),
             Info(5, MakeProject("AB/AB.qvp3"), now.addSecs(-2))});
    RenameRow(0, QStringLiteral("B"));
    const QString take2 = QDir::toNativeSeparators(Root() + "/B/take2.qvp3");
    EXPECT_EQ(Center()->FindWorkInfo(4)->path, take2);
    EXPECT_TRUE(path_updates.contains(QVariantList({4, take2})));
    EXPECT_EQ(Center()->FindWorkInfo(5)->path, Root() + "/AB/AB.qvp3");  // a folder that only starts alike
    EXPECT_EQ(RecentNames(), (QStringList{"B", "take2", "AB"}));
    ClickRecentRow(1);
    ASSERT_EQ(jumps_.size(), 1);
    EXPECT_EQ(jumps_[0], (QStringList{"0", "4", take2}));
}

// A work renamed to the name of a listed work whose files were removed outside
// the editor takes that place: one row and one record for the file, not two
// rows of which deleting either with its file would trash the other's.
TEST_F(WorksPanelTest, RenameOntoTheRecordOfARemovedWorkLeavesOneRowForTheFile) {
    QSignalSpy deletes(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDeleteUserWorkInfoListByDB);
    // The database holds each path once: the record giving way goes before the
    // renamed one takes its path, or the new path is refused there.
    QStringList requests;
    const QMetaObject::Connection on_delete = QObject::connect(
        Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDeleteUserWorkInfoListByDB,
        [&requests](const QList<int>&) { requests << QStringLiteral("delete"); });
    const QMetaObject::Connection on_path = QObject::connect(
        Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqUpdateUserWorkInfoPathByDB,
        [&requests](int, const QString&) { requests << QStringLiteral("path"); });
    const QDateTime now = QDateTime::currentDateTime();
    Deliver({Info(3, MakeProject("A/A.qvp3"), now), Info(7, Root() + "/B/B.qvp3", now.addSecs(-1))});
    RenameRow(0, QStringLiteral("B"));
    QObject::disconnect(on_delete);
    QObject::disconnect(on_path);
    EXPECT_EQ(requests, (QStringList{"delete", "path"}));
    EXPECT_EQ(Center()->FindWorkInfo(3)->path, QDir::toNativeSeparators(Root() + "/B/B.qvp3"));
    EXPECT_EQ(Center()->FindWorkInfo(7), nullptr);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes[0].at(0).value<QList<int>>(), QList<int>{7});
    EXPECT_EQ(RecentNames(), QStringList{"B"});
}

// The editor is see-through: while it is open the name under it steps aside, so
// the typed name is not drawn over the old one; it is back once the edit ends,
// by Return or by Escape.
TEST_F(WorksPanelTest, TheNameStepsAsideWhileTheRenameEditorIsOpen) {
    Deliver({Info(3, MakeProject("A/A.qvp3"), QDateTime::currentDateTime())});
    const auto name_label = [this] {
        return Recent()->RowAt(0)->findChild<QLabel*>(QStringLiteral("item_proj_name_lb_"));
    };
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        ChooseFromMenu(0, QStringLiteral("重命名"));
        RenameLineEdit* editor = Recent()->RowAt(0)->rename_editor();
        ASSERT_TRUE(WaitUntil([editor] { return editor->isVisible(); }, 1000));
        EXPECT_FALSE(name_label()->isVisible()) << key;
        QTest::keyClicks(editor, QStringLiteral("B"));
        QTest::keyClick(editor, key);
        EXPECT_FALSE(editor->isVisible()) << key;
        EXPECT_TRUE(name_label()->isVisible()) << key;
        EXPECT_EQ(name_label()->text(), key == Qt::Key_Escape ? "A" : "B") << key;
    }
}

// Escape gives up the rename: a work whose file has gone says nothing then; a
// name typed and confirmed is told why it cannot be.
TEST_F(WorksPanelTest, EscapeOnAWorkWhoseFileHasGoneSaysNothing) {
    Deliver({Info(6, Root() + "/gone/gone.qvp3", QDateTime::currentDateTime())});
    ChooseFromMenu(0, QStringLiteral("重命名"));
    RenameLineEdit* editor = Recent()->RowAt(0)->rename_editor();
    ASSERT_TRUE(WaitUntil([editor] { return editor->isVisible(); }, 1000));
    QTest::keyClicks(editor, QStringLiteral("Q"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(Recent()->IsRenaming());
    EXPECT_TRUE(toasts_.toasts.isEmpty());
    EXPECT_EQ(Recent()->RowAt(0)->name_text(), "gone");

    RenameRow(0, QStringLiteral("back"));
    EXPECT_EQ(toasts_.LastText(), "指定工程文件不存在!");
}

// A record that names a folder (listed by an earlier version) goes alone: only a
// project file is ever moved to the trash, never the folder with what it holds.
TEST_F(WorksPanelTest, DeletingARecordOfAFolderLeavesTheFolder) {
    const QString kept = MakeProject("Songs/Song.qvp3");
    Deliver({Info(8, Root() + "/Songs", QDateTime::currentDateTime())});
    ChooseFromMenu(0, QStringLiteral("删除"));
    DeleteWorkDialog* dialog = test::OpenDialog<DeleteWorkDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("delete_cbx_"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(test::ClickChild(dialog, "ok_btn_"));
    EXPECT_EQ(Center()->FindWorkInfo(8), nullptr);
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(WorksPanelTest, DeleteAsksThenRemovesRowsRecordsAndOptionallyTrashesFiles) {
    QSignalSpy deletes(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDeleteUserWorkInfoListByDB);
    const QDateTime now = QDateTime::currentDateTime();
    const QString first = MakeProject("One/One.qvp3");
    const QString second = MakeProject("Two/Two.qvp3");
    const QString third = MakeProject("Three/Three.qvp3");
    Deliver({Info(1, first, now), Info(2, second, now.addSecs(-1)), Info(3, third, now.addSecs(-2))});

    // Escape deletes nothing; the box starts clear each time.
    ChooseFromMenu(0, QStringLiteral("删除"));
    DeleteWorkDialog* dialog = test::OpenDialog<DeleteWorkDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("delete_cbx_"));
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(deletes.count(), 0);
    EXPECT_EQ(Recent()->list()->count(), 3);

    // One row, with its file.
    ChooseFromMenu(0, QStringLiteral("删除"));
    dialog = test::OpenDialog<DeleteWorkDialog>();
    ASSERT_NE(dialog, nullptr);
    box = dialog->findChild<QCheckBox*>(QStringLiteral("delete_cbx_"));
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(box->text(), "  同时删除本地文件");
    ASSERT_TRUE(test::ClickChild(dialog, "ok_btn_"));
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes[0].at(0).value<QList<int>>(), QList<int>{1});
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(settings_.root().Path() + "/share/Trash/files/One.qvp3"));
    EXPECT_EQ(Center()->FindWorkInfo(1), nullptr);
    EXPECT_EQ(RecentNames(), (QStringList{"Two", "Three"}));

    // Multi-selection: the select-all box ticks every row (hidden ones too), a row
    // click unticks one; only ticked rows go, their files stay.
    Type(QStringLiteral("Three"));
    QTest::mouseClick(Recent()->select_all_box(), Qt::LeftButton);
    EXPECT_TRUE(Recent()->RowAt(0)->IsChecked());
    Type(QString());
    ClickRecentRow(1);
    EXPECT_FALSE(Recent()->RowAt(1)->IsChecked());
    EXPECT_TRUE(jumps_.isEmpty());
    ChooseFromMenu(0, QStringLiteral("删除"));
    ASSERT_TRUE(test::ClickChild(test::OpenDialog<DeleteWorkDialog>(), "ok_btn_"));
    ASSERT_EQ(deletes.count(), 2);
    EXPECT_EQ(deletes[1].at(0).value<QList<int>>(), QList<int>{2});
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(RecentNames(), QStringList{"Three"});
    EXPECT_FALSE(Recent()->select_all_box()->isChecked());
    // The tab keeps the count of the last delivered list.
    EXPECT_EQ(panel_->recent_tab()->text(), "最近使用（3）");
}

// Rows get their widgets as they come into view; what a row shows, its tick and
// the search do not depend on whether its widget was made yet.
TEST_F(WorksPanelTest, ALongListMakesRowWidgetsAsTheyComeIntoView) {
    const QDateTime now = QDateTime::currentDateTime();
    QList<std::shared_ptr<UserWorkInfo>> works;
    for (int i = 0; i < 200; ++i) {
        works.append(Info(i + 1, Root() + QStringLiteral("/w%1/w%1.qvp3").arg(i), now.addSecs(-i)));
    }
    Deliver(works);
    QListWidget* list = Recent()->list();
    const auto made = [list] { return list->findChildren<ItemUserWorkListWidget*>().size(); };
    const auto has_widget = [list](int row) { return list->itemWidget(list->item(row)) != nullptr; };
    EXPECT_TRUE(has_widget(0));
    EXPECT_LT(made(), 12);
    EXPECT_FALSE(has_widget(199));

    // Ticking all reaches rows without a widget; one made later shows the tick.
    QTest::mouseClick(Recent()->select_all_box(), Qt::LeftButton);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(has_widget(199));
    EXPECT_EQ(Recent()->RowAt(199)->name_text(), "w199");
    EXPECT_TRUE(Recent()->RowAt(199)->IsChecked());
    EXPECT_LT(made(), 24);
    QTest::mouseClick(Recent()->RowAt(199)->check_box(), Qt::LeftButton);
    EXPECT_FALSE(Recent()->select_all_box()->isChecked());

    // The search finds rows never shown, and their widgets come when they show.
    Type(QStringLiteral("w12"));
    EXPECT_EQ(ShownRecentNames(), (QStringList{"w12", "w120", "w121", "w122", "w123", "w124", "w125", "w126",
                                               "w127", "w128", "w129"}));
    Type(QStringLiteral("w150."));
    EXPECT_TRUE(has_widget(150));
    EXPECT_TRUE(Recent()->RowAt(150)->IsChecked());
    EXPECT_LT(made(), 40);
}

// The menu opened on the empty space under the rows points at no work: deleting
// from it takes away nothing, however the row last right-clicked is remembered.
TEST_F(WorksPanelTest, TheMenuOnTheEmptySpaceUnderTheRowsDeletesNoWork) {
    QSignalSpy deletes(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDeleteUserWorkInfoListByDB);
    const QString project = MakeProject("Kept/Kept.qvp3");
    Deliver({Info(1, project, QDateTime::currentDateTime())});
    QListWidget* list = Recent()->list();
    list->setCurrentRow(0);  // as a right-click on the row left it
    const QPoint blank(list->viewport()->width() / 2, list->viewport()->height() - 5);
    ASSERT_EQ(list->itemAt(blank), nullptr);
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
        QTimer::singleShot(20, list, [&chosen, list] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>{}) {
                if (action->text() == QStringLiteral("删除")) {
                    chosen = true;
                    menu->close();
                    // As on a screen: the closing menu gives the focus back to
                    // the list, which then makes its first row current.
                    QFocusEvent focus_back(QEvent::FocusIn, Qt::PopupFocusReason);
                    QApplication::sendEvent(list, &focus_back);
                    action->trigger();
                    return;
                }
            }
            if (menu != nullptr) {
                menu->close();
            }
        });
        emit list->customContextMenuRequested(blank);
        WaitUntil([] { return false; }, 40);
    }
    ASSERT_TRUE(chosen);
    DeleteWorkDialog* dialog = test::OpenDialog<DeleteWorkDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox*>(QStringLiteral("delete_cbx_"))->setChecked(true);
    ASSERT_TRUE(test::ClickChild(dialog, "ok_btn_"));
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_TRUE(deletes[0].at(0).value<QList<int>>().isEmpty());
    EXPECT_EQ(RecentNames(), QStringList{"Kept"});
    EXPECT_TRUE(QFile::exists(project));
}

TEST_F(WorksPanelTest, ShowFileAsksTheFileManagerOrSaysTheFileIsGone) {
    const QString project = MakeProject("Show/Show.qvp3");
    Deliver({Info(9, project, QDateTime::currentDateTime())});
    ChooseFromMenu(0, QStringLiteral("查看文件"));
    EXPECT_EQ(platform_->calls, QStringList{"show " + project});
    QFile::remove(project);
    ChooseFromMenu(0, QStringLiteral("查看文件"));
    EXPECT_EQ(platform_->calls.size(), 1);
    EXPECT_EQ(toasts_.toasts.last(), qMakePair(3, QStringLiteral("文件不存在，无法查看")));
}

}  // namespace
}  // namespace quorvel
