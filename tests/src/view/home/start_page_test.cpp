/*
 * Runs the start page against real widgets, settings and services, with the network and the audio
 * start scripted, and checks what it does from its first show until it hands over to the editor or
 * quits. A signal on the home service shows the page; its requests travel over the ModelProvider
 * bus to FakeNetwork's thread and the answers come back queued, so the tests wait for results
 * instead of reading them at once. The fixture logs engine and release events in steps_ and
 * projects sent to the editor in opened_. Account, seams and services are process-wide singletons,
 * which is why the fixture resets them around each test. Consents a test needs are mostly stored
 * after the page is shown, because a failed refresh at the start clears them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "../../services/services_test_support.h"
#include "fake_network.h"
#include "home_test_support.h"
#include "models/account/user_account.h"
#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/startup/startup_seams.h"
#include "models/works/user_work_center.h"
#include "platform/recording_platform_integration.h"
#include "quorvel_application.h"
#include "util/data_paths.h"
#include "view/common/login_button.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"
#include "view/create/create_main_window.h"
#include "view/dialog/create_agreement1_dialog.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/op_sel_dialog.h"
#include "view/dialog/upload_crash_dialog.h"
#include "view/dialog/user_agreement_dialog.h"
#include "view/home/app_banner_widget.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/home/home_manager.h"
#include "view/home/home_widget.h"
#include "view/home/home_works_widget.h"
#include "view/login/login_dialog.h"

namespace quorvel {
namespace {

using test::WaitUntil;

// The engine the tests bring up is stopped before the program ends, so no audio
// callback runs into the facade's end at exit.
class EngineStopEnvironment : public ::testing::Environment {
public:
    // Runs after the last test but before main returns, and so ahead of the destructors of static
    // objects.
    void TearDown() override { Singleton<AudioBridge>::Instance()->DestroyAudioSdk(); }
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership of
// the environment, so it must not be deleted here.
const ::testing::Environment* const kEngineStop = ::testing::AddGlobalTestEnvironment(new EngineStopEnvironment());

// The start page as start-up makes it, with its settings in a fresh data root,
// the audio engine on the JACK dummy server and the fake network answering.
class StartPageTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so the settings scope and the fake network are
    // already in place when the services are touched. It ends logged out, and a test that wants an
    // account logs in itself.
    StartPageTest() {
        PlatformIntegration::SetInstance(std::make_unique<RecordingPlatformIntegration>());
        Singleton<UserWorkCenter>::Instance()->SlLoadUserWorkInfosSuccess({});
        StartupSeams& seams = StartupSeams::Get();
        // The copy is taken before the two functions are replaced; the destructor puts it back,
        // because the replacements capture this fixture.
        saved_startup_ = seams;
        seams.start_audio_engine = [this] {
            // The step is noted before the attempt, so "engine on" appears in steps_ also when
            // engine_starts_ is false. In that case the audio engine is not created at all.
            steps_.append(QStringLiteral("engine on"));
            return engine_starts_ && Singleton<AudioBridge>::Instance()->CreateAudioSdk();
        };
        seams.stop_audio_engine = [this] { steps_.append(QStringLiteral("engine off")); };
        // As the application does: the page asks through its hub.
        quit_ = QObject::connect(Singleton<HomeModuleService>::Instance(),
                                 &HomeModuleService::SnQuitApplicationByHomeService, &QuorvelApplication::QuitApplication);
        // These lambdas capture the fixture without a receiver object that would end the
        // connection, so the handle is kept and disconnected in the destructor. Otherwise a signal
        // in a later test would write into a destroyed fixture.
        release_ = QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRelease,
                                    [this] { steps_.append(QStringLiteral("release")); });
        opens_ = QObject::connect(Singleton<CreateModuleService>::Instance(),
                                  &CreateModuleService::SnOpenProjectByCreateService,
                                  [this](WorkOpenType type, int id, const QString& path) {
                                      // Written as type, id and path with a space between. Type 4
                                      // with id 7 and an empty path gives "4 7 ", and the trailing
                                      // space belongs to the expected strings below.
                                      opened_.append(QStringLiteral("%1 %2 %3").arg(int(type)).arg(id).arg(path));
                                  });
        saved_dialogs_ = DialogSeams::Get();
        SetLoggedIn(false);
    }
    // Takes the test apart in order: the pending quit, the connections, the windows, background
    // work, then account and seams. The fake network is a member and goes after this body, so its
    // thread still runs while the page and the dialogs are being deleted.
    ~StartPageTest() override {
        if (steps_.contains(QStringLiteral("release"))) {
            ForgetQuitRequest();
        }
        QObject::disconnect(quit_);
        QObject::disconnect(release_);
        QObject::disconnect(opens_);
        delete page_;
        // Collected first and deleted afterwards, since deleting changes the list of top-level
        // widgets. A dialog can also be the child of an editor window and go with it; its guarded
        // pointer is then null and the delete does nothing.
        QList<QPointer<QWidget>> left;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if ((qobject_cast<CreateMainWindow*>(widget) != nullptr || qobject_cast<QDialog*>(widget) != nullptr) &&
                qobject_cast<QvLoading*>(widget) == nullptr) {
                left.append(widget);
            }
        }
        for (const QPointer<QWidget>& widget : left) {
            delete widget.data();
        }
        Singleton<QvLoading>::Instance()->Finish();
        // Background work is waited for first, and then the events it queued are delivered, so
        // they do not arrive in the next test.
        Singleton<UserWorkCenter>::Instance()->WaitForTasks();
        QCoreApplication::processEvents();
        SetLoggedIn(false);
        StartupSeams::Get() = saved_startup_;
        DialogSeams::Get() = saved_dialogs_;
    }

    // A quit asked for outside the application's loop stays pending and would end
    // every later nested loop (menus, exec'd dialogs) at once; one turn of the
    // application loop consumes it.
    static void ForgetQuitRequest() {
        // The zero timer makes sure the loop ends even if no quit is pending.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    static ModelProvider* Bus() { return Singleton<ModelProvider>::Instance(); }
    // Sets both tokens and the union id together, because the page does not accept a login without
    // the id. It also clears the refreshing flag, so a test that needs a running refresh has to
    // set the flag after this call.
    static void SetLoggedIn(bool logged_in) {
        UserAccount* account = Singleton<UserAccount>::Instance();
        account->set_access_token(logged_in ? QStringLiteral("a") : QString());
        account->set_refresh_token(logged_in ? QStringLiteral("r") : QString());
        account->set_union_id(logged_in ? QStringLiteral("u") : QString());
        account->set_is_refreshing(false);
    }
    // Sets up and shows the page; waits until the silent refresh has answered and
    // the engine, which opens once the page is painted, is on.
    void ShowPage() {
        // The count is taken before the page exists, so the function also works for a second page
        // in the same test. The two requests waited for are the update check and the account
        // refresh. With a crash question open the check is held back, so a test of that question
        // cannot use this function.
        const qsizetype before = network_.Requests().size();
        page_ = new HomeWidget();
        manager_.SetWidget(page_);
        emit Singleton<HomeModuleService>::Instance()->SnShowHomePageByHomeService();
        ASSERT_TRUE(WaitUntil([&] { return network_.Requests().size() >= before + 2; }));
        ASSERT_TRUE(WaitUntil([] { return !Singleton<QvLoading>::Instance()->isVisible(); }));
        ASSERT_TRUE(WaitUntil([&] { return steps_.contains(QStringLiteral("engine on")); }));
    }
    // The page deletes itself later, from the event loop the tests do not run.
    bool PageGone() {
        return WaitUntil([this] {
            // Deferred deletes are not carried out by plain event processing outside a running
            // loop, so they are sent explicitly on each try.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page_.isNull();
        });
    }
    void ClickStart() { QTest::mouseClick(StartButton(), Qt::LeftButton); }
    QPushButton* StartButton() const { return page_->findChild<QPushButton*>(QStringLiteral("jump_studio_")); }
    // The fallback of -1 keeps an absent key apart from 0, the value left once the recovery
    // question has been settled.
    int CrashWorkId() const { return Bus()->GetIntSetting("crash_with_log", "cl_latest_crash_work_id", -1); }
    // Puts a file where the work centre looks for the automatic backup of this id. The recovery
    // question comes up only when that file exists.
    void WriteBackup(int id) {
        const QString path = Singleton<UserWorkCenter>::Instance()->GetAutoBackupPath(id);
        ASSERT_TRUE(test::WriteFile(path, "backup"));
    }

    // Declared first and therefore destroyed last, so the settings scope outlives the network
    // thread and the page's manager.
    test::SettingsScope settings_;
    test::FakeNetwork network_;
    test::ToastWatch toasts_;
    HomeManager manager_;
    QPointer<HomeWidget> page_;
    StartupSeams saved_startup_;
    DialogSeams saved_dialogs_;
    QMetaObject::Connection quit_;
    QMetaObject::Connection release_;
    QMetaObject::Connection opens_;
    bool engine_starts_ = true;
    QStringList steps_;
    QStringList opened_;
};

TEST_F(StartPageTest, FirstShowShowsThePageThenStartsTheEngineAndStoresTheDeviceIdOnce) {
    page_ = new HomeWidget();
    manager_.SetWidget(page_);
    emit Singleton<HomeModuleService>::Instance()->SnShowHomePageByHomeService();
    // The page is on the screen before the sound device opens.
    EXPECT_TRUE(page_->isVisible());
    // Checked directly after the signal, with no event loop turn in between: the page is already
    // visible while the engine start is still to come.
    EXPECT_TRUE(steps_.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !steps_.isEmpty(); }));
    EXPECT_EQ(steps_, QStringList{"engine on"});
    EXPECT_TRUE(page_->isVisible());
    EXPECT_EQ(page_->size(), QSize(890, 532));
    EXPECT_EQ(page_->windowTitle(), "Corvane Vireon·Quorvel");
    const QString code = Bus()->GetStringSetting("app_setting", "app_setting_unique_code", QString());
    // A UUID has 32 hexadecimal digits and 4 hyphens, and the two braces make it 38 characters.
    EXPECT_EQ(code.size(), 38);
    EXPECT_TRUE(code.startsWith('{') && code.endsWith('}'));
    EXPECT_FALSE(QUuid::fromString(code).isNull());
    // True is the fallback, so the check passes only if false was really stored.
    EXPECT_FALSE(Bus()->GetBoolSetting("app_setting", "app_setting_is_first_start", true));
    // The account button offers the login; the banner's place stays hidden.
    EXPECT_TRUE(page_->login_button()->isEnabled());
    EXPECT_EQ(page_->login_button()->name_label().text(), "点击登录账户");
    EXPECT_FALSE(page_->banner_place()->isVisible());

    // A second start keeps the code.
    page_->hide();
    // Showing the page again must neither make a new code nor start the engine a second time, so
    // steps_ still has its single entry.
    emit Singleton<HomeModuleService>::Instance()->SnShowHomePageByHomeService();
    EXPECT_EQ(Bus()->GetStringSetting("app_setting", "app_setting_unique_code", QString()), code);
    EXPECT_EQ(steps_, QStringList{"engine on"});
}

TEST_F(StartPageTest, WithoutSoundOutputTheErrorBoxShowsAndTheProgramQuitsWithoutPage) {
    engine_starts_ = false;
    QString title;
    QString text;
    // Armed before the page is shown. Title and text are copied while the box is open, since it is
    // closed right after; they are captured by reference, so the test must not end before the box
    // has come.
    test::WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    page_ = new HomeWidget();
    manager_.SetWidget(page_);
    emit Singleton<HomeModuleService>::Instance()->SnShowHomePageByHomeService();
    ASSERT_TRUE(WaitUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, "错误信息");
    EXPECT_EQ(text, "AudioSDK加载失败！请检查是否接入音频输出设备");
    // "engine on" stands for the attempt, which failed. The quit then runs its usual order,
    // release before the engine goes off, although the page never appeared.
    EXPECT_EQ(steps_, (QStringList{"engine on", "release", "engine off"}));
    EXPECT_FALSE(page_->isVisible());
}

TEST_F(StartPageTest, ClosingThePageQuitsInOrder) {
    ShowPage();
    page_->close();
    // Read straight after close() with no waiting, so the whole quit sequence has to run inside
    // that call. The page itself goes later, through a deferred delete.
    EXPECT_EQ(steps_, (QStringList{"engine on", "release", "engine off"}));
    EXPECT_TRUE(PageGone());
}

TEST_F(StartPageTest, WithoutCrashDumpTheUpdateCheckComesFirst) {
    ShowPage();
    EXPECT_EQ(network_.Requests().value(0), "update");
    // The two digits are the force flag and whether a person asked. The start's own refresh has
    // neither, giving "refresh 0 0"; a refresh caused by a click reads "refresh 0 1".
    EXPECT_EQ(network_.Requests().value(1), "refresh 0 0");
    EXPECT_EQ(test::OpenDialog<UploadCrashDialog>(), nullptr);
}

TEST_F(StartPageTest, CrashUploadQuestionComesBeforeTheUpdateCheckWhateverTheAnswer) {
    for (const bool refuse : {false, true}) {
        // Counted anew in each round, because the network's log keeps the entries of earlier
        // pages.
        const qsizetype checks = network_.Requests().count("update");
        Bus()->SetSetting("crash_with_log", "cl_latest_crash_dump_id", QStringLiteral("dump-1"));
        page_ = new HomeWidget();
        manager_.SetWidget(page_);
        emit Singleton<HomeModuleService>::Instance()->SnShowHomePageByHomeService();
        ASSERT_TRUE(WaitUntil([] { return !Singleton<QvLoading>::Instance()->isVisible(); }));
        UploadCrashDialog* dialog = test::OpenDialog<UploadCrashDialog>();
        ASSERT_NE(dialog, nullptr);
        // The check must still be held back while the question is open. It is sent only after the
        // dialog has been answered, by refusal or Escape alike.
        EXPECT_EQ(network_.Requests().count("update"), checks);
        if (refuse) {
            test::ClickChild(dialog, "cancel_bt");
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        ASSERT_TRUE(WaitUntil([&] { return network_.Requests().count("update") == checks + 1; }));
        // A refusal empties the stored id, while Escape leaves it for another time.
        EXPECT_EQ(Bus()->GetStringSetting("crash_with_log", "cl_latest_crash_dump_id", QString()),
                  refuse ? QString() : QStringLiteral("dump-1"));
        delete page_;
    }
    // Not to be reminded: no question, straight to the check.
    Bus()->SetSetting("crash_with_log", "cl_latest_crash_dump_id", QStringLiteral("dump-2"));
    // A new dump id is stored as well, so the question stays away because of this setting and not
    // for want of a dump.
    Bus()->SetSetting("crash_with_log", "cl_is_nr_show_upload_crash_tips", true);
    const int before = static_cast<int>(network_.Requests().count("update"));
    ShowPage();
    EXPECT_EQ(test::OpenDialog<UploadCrashDialog>(), nullptr);
    EXPECT_EQ(network_.Requests().count("update"), before + 1);
}

// The update decision and the recovery question that ends the chain.
TEST_F(StartPageTest, UpdateDecisionThenRecoveryQuestion) {
    // One pass through the chain. The update dialog depends on the build, the ignored build and
    // the forced flag; the question at the end depends on the backup alone.
    struct Case {
        const char* name;
        int build_id;  // 0: the check fails
        bool forced;
        bool backup;
        bool update_dialog;
        bool question;
    };
    // Build 43 counts as not newer and 44 as newer. Build 44 is stored as ignored below, so it
    // brings up the dialog only when forced. In each row the expected question equals the backup
    // column, whatever the update check decided.
    const Case cases[] = {
        {"check fails", 0, false, true, false, true},
        {"not newer", 43, false, true, false, true},
        {"ignored", 44, false, true, false, true},
        {"ignored but forced", 44, true, true, true, true},
        {"no backup", 43, false, false, false, false},
    };
    int update_dialogs = 0;
    // The replacement counts its calls and returns a real dialog that rejects itself on the next
    // loop turn, since the page goes on to the recovery question after that dialog. The dialog is
    // also the timer's context, so the call is dropped if the dialog goes first.
    DialogSeams::Get().update_version_dialog = [&](QWidget* parent, const AppVersionInfo& release) {
        ++update_dialogs;
        EXPECT_EQ(release.build_id, 44);
        auto* dialog = new QDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
    Bus()->SetSetting("app_version", "app_version_ignore_version_code", 44);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update_dialogs = 0;
        // A null reply makes the fake network answer with the failure signal. The reply has to be
        // set before the page is shown, because the network's thread reads it while answering.
        if (c.build_id == 0) {
            network_.update_reply = nullptr;
        } else {
            network_.update_reply = std::make_shared<AppUpdateInfo>();
            network_.update_reply->latest.build_id = c.build_id;
            network_.update_reply->latest.forced = c.forced;
        }
        Bus()->SetSetting("crash_with_log", "cl_latest_crash_work_id", 7);
        // Removes what an earlier row left behind; the last row relies on there being no file.
        QFile::remove(Singleton<UserWorkCenter>::Instance()->GetAutoBackupPath(7));
        if (c.backup) {
            WriteBackup(7);
        }
        ShowPage();
        // The outcome is deliberately not checked here. An expected question gets up to 3 seconds
        // to appear, while for an unexpected one 300 ms of silence must do. The assertions below
        // then decide.
        WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }, c.question ? 3000 : 300);
        EXPECT_EQ(update_dialogs, c.update_dialog ? 1 : 0);
        OpSelDialog* question = test::OpenDialog<OpSelDialog>();
        ASSERT_EQ(question != nullptr, c.question);
        if (question != nullptr) {
            EXPECT_EQ(question->findChild<QLabel*>("op_title")->text(), "恢复工程文件");
            EXPECT_EQ(question->findChild<QLabel*>("op_content")->text(),
                      "检测到程序意外退出，是否打开并恢复上次编辑的工程文件？");
            // Kept while the question waits for its answer.
            EXPECT_EQ(CrashWorkId(), 7);
            test::ClickChild(question, "cancel_bt");
        }
        // Asked at most once per crash, whether or not there was a question.
        EXPECT_EQ(CrashWorkId(), 0);
        EXPECT_TRUE(opened_.isEmpty());
        delete page_;
    }
}

// Logged in, a restore is a creation like any other: the creation notice, then
// the backup in the editor; the notice refused asks the question again.
TEST_F(StartPageTest, AcceptedRecoveryOpensTheBackupInTheEditor) {
    // Set before the page is shown, since the silent refresh at the start is already answered from
    // it.
    network_.refresh_succeeds = true;
    SetLoggedIn(true);
    Bus()->SetSetting("crash_with_log", "cl_latest_crash_work_id", 7);
    WriteBackup(7);
    ShowPage();
    ASSERT_TRUE(WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }));
    // The notice opens as a result of the click on the next line, so the answer has to be armed
    // beforehand.
    test::WhenShown<CreateAgreement1Dialog>([](CreateAgreement1Dialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    test::ClickChild(test::OpenDialog<OpSelDialog>(), "confirm_bt");
    ASSERT_TRUE(WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }));
    EXPECT_TRUE(opened_.isEmpty());
    // Refusing the notice uses nothing up: the id stays 7 and the question is back. It turns 0
    // only when the backup has gone to the editor.
    EXPECT_EQ(CrashWorkId(), 7);

    test::WhenShown<CreateAgreement1Dialog>([](CreateAgreement1Dialog* d) { test::ClickChild(d, "post_bt"); });
    test::ClickChild(test::OpenDialog<OpSelDialog>(), "confirm_bt");
    EXPECT_EQ(opened_, QStringList{"4 7 "});
    EXPECT_EQ(CrashWorkId(), 0);
    EXPECT_TRUE(PageGone());
    // The page goes because the editor takes over and not because the program quits, so no release
    // is seen.
    EXPECT_FALSE(steps_.contains("release"));
}

// Logged out, 确定 asks for the login as "开始创作" does: the silent one when a
// token allows, else the login dialog. A login that does not happen leaves the
// question to answer again, the backup kept; the login done, the backup opens.
TEST_F(StartPageTest, ARecoveryLoggedOutOpensAfterTheLoginAndIsAskedAgainWithoutOne) {
    Bus()->SetSetting("crash_with_log", "cl_latest_crash_work_id", 7);
    WriteBackup(7);
    ShowPage();
    // Stored only now, because the start's refresh has failed without a token and cleared both
    // consents while the page was being shown.
    Bus()->SetSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true);
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    // Waits for the question before answering, since it returns from the event loop after each
    // failed login.
    const auto confirm = [] {
        ASSERT_TRUE(WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }));
        test::ClickChild(test::OpenDialog<OpSelDialog>(), "confirm_bt");
    };

    // While the silent refresh of the start still runs, the restore waits for it;
    // finding no login, it asks for one (both consents again, no token being left).
    Singleton<UserAccount>::Instance()->set_is_refreshing(true);
    // The click is accepted but held: a toast tells the person to wait, and no agreement or login
    // dialog opens until the refresh has answered.
    confirm();
    EXPECT_EQ(toasts_.LastText(), "正在登录中，请稍等～");
    EXPECT_EQ(test::OpenDialog<UserAgreementDialog>(), nullptr);
    Singleton<UserAccount>::Instance()->set_is_refreshing(false);
    // No request was sent for the flag set above, so the answer is emitted by hand. This failure
    // clears the consents again, which is why the agreement comes before the login dialog and the
    // creation consent is stored once more afterwards.
    emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(false, QString());
    UserAgreementDialog* agreement = test::OpenDialog<UserAgreementDialog>();
    ASSERT_NE(agreement, nullptr);
    agreement->findChild<QCheckBox*>("agree_cb")->setChecked(true);
    test::ClickChild(agreement, "post_bt");
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);

    // The login dialog closed without a login.
    ASSERT_NE(test::OpenDialog<LoginDialog>(), nullptr);
    test::ClickChild(test::OpenDialog<LoginDialog>(), "close_bt");
    ASSERT_TRUE(WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(CrashWorkId(), 7);
    // With the agreement accepted, the login dialog now opens at once. Closing it brings the
    // question back a second time, with the id still 7.
    confirm();
    EXPECT_EQ(toasts_.LastText(), "请登录后再进行创作哦~");
    ASSERT_NE(test::OpenDialog<LoginDialog>(), nullptr);
    test::ClickChild(test::OpenDialog<LoginDialog>(), "close_bt");
    ASSERT_TRUE(WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(CrashWorkId(), 7);

    // A usable token: the silent refresh, which fails here.
    Singleton<UserAccount>::Instance()->SaveLoginTokens(QStringLiteral("ma"), QStringLiteral("mr"));
    // Taken after the tokens are saved and before the click, so that the next request can be told
    // from earlier ones. The usable token makes the page refresh instead of opening the login
    // dialog.
    const qsizetype before = network_.Requests().size();
    confirm();
    EXPECT_EQ(test::OpenDialog<LoginDialog>(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return network_.Requests().size() > before; }));
    EXPECT_EQ(network_.Requests().last(), "refresh 0 1");
    ASSERT_TRUE(WaitUntil([] { return test::OpenDialog<OpSelDialog>() != nullptr; }));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(CrashWorkId(), 7);
    // Without the tokens the next answer goes to the login dialog again. The consents survived the
    // last failure, as a token was there, so no agreement comes in between.
    Singleton<UserAccount>::Instance()->ClearLoginTokens();

    // The login done through the dialog: the backup opens.
    network_.refresh_succeeds = true;
    confirm();
    LoginDialog* login = test::OpenDialog<LoginDialog>();
    ASSERT_NE(login, nullptr);
    // The account has to be filled before accept(), because the page goes on with the restore once
    // the dialog is accepted.
    SetLoggedIn(true);  // the phone confirmed the code
    login->accept();
    ASSERT_TRUE(WaitUntil([this] { return !opened_.isEmpty(); }));
    EXPECT_EQ(opened_, QStringList{"4 7 "});
    EXPECT_EQ(CrashWorkId(), 0);
    EXPECT_TRUE(PageGone());
}

TEST_F(StartPageTest, EventPicturesAreFetchedOncePerFileAndOnlyInsideTheirFolder) {
    network_.update_reply = std::make_shared<AppUpdateInfo>();
    network_.update_reply->latest.build_id = 43;
    // Five addresses, two downloads. The first two end in the same file name but differ in folder,
    // the third is already on disk, and the last two give no usable file name: one ends in dots,
    // the other in a slash.
    for (const char* image : {"https://h/a/one.png", "https://h/b/one.png", "https://h/two.png", "https://h/..",
                              "https://h/dir/"}) {
        AppEventInfo event;
        event.image = QString::fromLatin1(image);
        network_.update_reply->events.append(event);
    }
    ASSERT_TRUE(test::WriteFile(UserAccount::LocalImagePath("https://h/two.png"), "png"));
    ShowPage();
    ASSERT_TRUE(WaitUntil([this] { return network_.Requests().filter("download").size() >= 2; }));
    // Keeps the events running for another 100 ms, so that a surplus download would show up in the
    // list below.
    WaitUntil([] { return false; }, 100);
    // Two addresses ending alike are two pictures, each under a name of its own.
    const QString a_one = QDir::toNativeSeparators(UserAccount::LocalImagePath("https://h/a/one.png"));
    const QString b_one = QDir::toNativeSeparators(UserAccount::LocalImagePath("https://h/b/one.png"));
    EXPECT_NE(a_one, b_one);
    EXPECT_EQ(network_.Requests().filter("download"),
              QStringList({"download https://h/a/one.png " + a_one + " 6 one.png",
                           "download https://h/b/one.png " + b_one + " 6 one.png"}));
    // The fake network records downloads but answers none, and the banner's place stays hidden.
    EXPECT_FALSE(page_->banner_place()->isVisible());
}

// Records the web pages the start page asks the desktop to open.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    // The handler calls the slot by its name, so Open has to be a slot of a class with Q_OBJECT.
    // As the class is defined in a source file, the generated moc file is included at the end.
    OpenedLinks() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    // URL handlers are global to the program and point to this object, so they must be removed
    // before it goes.
    ~OpenedLinks() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QStringList links;

public slots:
    void Open(const QUrl& url) { links.append(url.toString()); }
};

TEST_F(StartPageTest, BannerClicksOpenOnlyWebLinksOrTheProjectTheEventBrought) {
    ShowPage();
    OpenedLinks opened_links;
    AppBannerWidget* banner = page_->banner_place();
    // Emits the banner's click signal directly, with no picture needed. An event carries a project
    // address only when it also has a project name.
    const auto click = [banner](const QString& uri, const QString& qvp_name) {
        AppEventInfo event;
        event.uri = uri;
        event.qvp_name = qvp_name;
        event.qvp_uri = qvp_name.isEmpty() ? QString() : QStringLiteral("https://h/p.zip");
        emit banner->SnAppBannerClick(event);
    };
    // Only the first two may pass. The file, javascript and mailto addresses have other schemes,
    // the host with a space in it is not valid, and the last address is empty.
    for (const char* uri : {"https://news.example/a?b=1", "http://news.example/", "file:///etc/passwd",
                            "javascript:alert(1)", "https://bad host/", "mailto:x@example.com", ""}) {
        click(QString::fromUtf8(uri), QString());
    }
    EXPECT_EQ(opened_links.links, (QStringList{"https://news.example/a?b=1", "http://news.example/"}));

    // A missing project: the error, and its stale package goes; a name that is no
    // plain file name deletes nothing.
    const QString folder = DataPaths::BannerProjectDir();
    ASSERT_TRUE(test::WriteFile(folder + "/歌.zip", "zip"));
    // Lies outside the banner's folder and serves as the target that the name "../x" must not
    // reach.
    ASSERT_TRUE(test::WriteFile(DataPaths::Root() + "/x.zip", "zip"));
    click(QString(), QStringLiteral("歌"));
    click(QString(), QStringLiteral("../x"));
    // Both clicks end in the same error toast. The difference lies in the files: the package under
    // the plain name is deleted, the one outside the folder stays.
    EXPECT_EQ(toasts_.toasts, (QList<QPair<int, QString>>{{3, "指定工程文件不存在!"}, {3, "指定工程文件不存在!"}}));
    EXPECT_FALSE(QFile::exists(folder + "/歌.zip"));
    EXPECT_TRUE(QFile::exists(DataPaths::Root() + "/x.zip"));
    EXPECT_TRUE(opened_.isEmpty());

    // Present: opened as a template project, through the guarded start.
    SetLoggedIn(true);
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    ASSERT_TRUE(QDir().mkpath(folder + "/歌"));
    // The project is expected in a folder of its own name inside the banner's folder, under that
    // name once more.
    ASSERT_TRUE(test::WriteFile(folder + "/歌/歌.qvp3", "project"));
    click(QString(), QStringLiteral("歌"));
    // The path is handed over with id -1, since the project is not yet one of the person's stored
    // works.
    EXPECT_EQ(opened_, QStringList{"2 -1 " + folder + "/歌/歌.qvp3"});
    EXPECT_TRUE(opened_links.links.size() == 2);
}

TEST_F(StartPageTest, CreatingNeedsALoginAndTheNoticeThenOpensANewWorkInTheEditor) {
    network_.refresh_succeeds = true;
    // The new work start-up prepares is not backed up while only the page shows.
    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    // Opens the work that start-up would have prepared and keeps its id, so that the editor's own
    // new work can be told from it at the end.
    works->OpenWork(WorkOpenType::New, -1, QString());
    ASSERT_TRUE(WaitUntil([works] { return works->CurrentWork() != nullptr; }));
    const int prepared = works->current_work_id();
    ShowPage();
    EXPECT_FALSE(works->HasBackupTimer(prepared));
    Singleton<UserAccount>::Instance()->set_is_refreshing(true);
    ClickStart();
    // The click while a refresh runs brings just this toast. The next click, with the flag
    // cleared, brings the second toast and the way to the login.
    EXPECT_EQ(toasts_.toasts.value(0), qMakePair(int(kToastError), QStringLiteral("正在登录中，请稍等～")));
    Singleton<UserAccount>::Instance()->set_is_refreshing(false);
    ClickStart();
    EXPECT_EQ(toasts_.toasts.value(1), qMakePair(int(kToastError), QStringLiteral("请登录后再进行创作哦~")));
    // The way to a login opens, as from the account button.
    ASSERT_NE(test::OpenDialog<UserAgreementDialog>(), nullptr);
    delete test::OpenDialog<UserAgreementDialog>();  // refusing it would quit

    SetLoggedIn(true);
    test::WhenShown<CreateAgreement1Dialog>([](CreateAgreement1Dialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    ClickStart();
    // Escape in the notice gives up the creation: nothing is sent to the editor and the page
    // stays.
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_FALSE(page_.isNull());

    test::WhenShown<CreateAgreement1Dialog>([](CreateAgreement1Dialog* d) {
        d->findChild<QCheckBox*>("not_show_cb")->setChecked(true);
        test::ClickChild(d, "post_bt");
    });
    // Must be listening before the click, as the editor may report itself shown while the click is
    // still being handled.
    QSignalSpy editor_shown(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnEditorShown);
    ClickStart();
    EXPECT_TRUE(Bus()->GetBoolSetting("account_1", "account_is_have_show_create_agreement1", false));
    EXPECT_EQ(opened_, QStringList{"1 -1 "});
    // Building the real editor window takes longer than the page's own steps, hence the limit of
    // 10 seconds.
    EXPECT_TRUE(WaitUntil([&] { return editor_shown.count() == 1; }, 10000));
    EXPECT_TRUE(PageGone());
    EXPECT_FALSE(steps_.contains("release"));
    // The editor's own new work is.
    EXPECT_TRUE(WaitUntil([works, prepared] {
        // Two conditions together: the current work is no longer the prepared one, and the new one
        // has its backup timer.
        const int id = works->current_work_id();
        return id != prepared && works->HasBackupTimer(id);
    }));
}

// Logged out, "开始创作" opens the login; the creation goes on once logged in. A
// login dialog left without a login, then a login through the account button,
// opens nothing.
TEST_F(StartPageTest, ALoggedOutStartOpensTheLoginAndCreatesOnceLoggedIn) {
    network_.refresh_succeeds = true;
    ShowPage();
    Bus()->SetSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true);
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    const auto log_in = [] {
        LoginDialog* login = test::OpenDialog<LoginDialog>();
        ASSERT_NE(login, nullptr);
        SetLoggedIn(true);  // the phone confirmed the code
        login->accept();
    };

    ClickStart();
    EXPECT_EQ(toasts_.LastText(), "请登录后再进行创作哦~");
    ASSERT_NE(test::OpenDialog<LoginDialog>(), nullptr);
    test::ClickChild(test::OpenDialog<LoginDialog>(), "close_bt");
    // Closing the login dialog drops the creation that was waiting for it. This login comes from
    // the account button and has nothing to resume.
    QTest::mouseClick(page_->login_button(), Qt::LeftButton);
    log_in();
    // Waits for the refresh that follows the login and then 200 ms more, so that a creation
    // wrongly kept would have had time to open.
    ASSERT_TRUE(WaitUntil([this] { return network_.Requests().last() == "refresh 0 1"; }));
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_FALSE(page_.isNull());

    SetLoggedIn(false);
    ClickStart();
    // Nothing may open at the click itself; the creation waits for the login dialog to be
    // accepted.
    EXPECT_TRUE(opened_.isEmpty());
    log_in();
    ASSERT_TRUE(WaitUntil([this] { return !opened_.isEmpty(); }));
    EXPECT_EQ(opened_, QStringList{"1 -1 "});
    EXPECT_TRUE(PageGone());
}

// At the page's fixed size the right column keeps its 550 px: the works panel,
// whose last column header ends at its right edge, is not cut by its parent.
TEST_F(StartPageTest, TheCardAndTheWorksPanelShowWhole) {
    ShowPage();
    auto* panel = page_->findChild<HomeWorksWidget*>();
    ASSERT_NE(panel, nullptr);
    for (QWidget* part : {static_cast<QWidget*>(StartButton()), static_cast<QWidget*>(panel)}) {
        ASSERT_TRUE(part->isVisible());
        // The visible region leaves out what a parent cuts off. It spans the widget's whole
        // rectangle only when no edge is clipped.
        EXPECT_EQ(part->visibleRegion().boundingRect(), part->rect()) << part->metaObject()->className();
    }
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("home_content_parent_layout"))->width(), 550);
}

TEST_F(StartPageTest, AHandedOverPathOpensAfterTheDelayAndHoldsOffOtherStarts) {
    network_.refresh_succeeds = true;
    SetLoggedIn(true);
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    ShowPage();
    HomeModuleService* home = Singleton<HomeModuleService>::Instance();
    QElapsedTimer timer;
    timer.start();
    // Three starts in a row: the first path is kept for the delay, and the second path and the
    // click are dropped while it waits.
    emit home->SnOpenProgramWorkPath(QStringLiteral("/tmp/first.qvp3"));
    emit home->SnOpenProgramWorkPath(QStringLiteral("/tmp/second.qvp3"));
    ClickStart();
    EXPECT_TRUE(opened_.isEmpty());
    ASSERT_TRUE(WaitUntil([this] { return !opened_.isEmpty(); }, 3000));
    // The path must open no earlier than 700 ms after it was handed over, and the wait above
    // allows it 3 seconds. The further 200 ms below show that no second start follows.
    EXPECT_GE(timer.elapsed(), 700);
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(opened_, QStringList{"3 -1 /tmp/first.qvp3"});
}

// A project named relative to a terminal's folder is handed on absolute: the
// running instance, in another folder, and the work list of a later start must
// find the same file.
TEST(StartArgumentTest, ARelativeProjectPathIsHandedOnAbsolute) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Read back instead of using the folder's own path, since the system may report the temporary
    // folder with symbolic links resolved.
    const QString here = QDir::currentPath();
    struct Case {
        const char* argument;
        QString handed_on;
    };
    // The second row is cleaned as text: the folder is new and holds no "works", yet "works/../"
    // drops out of the result. The absolute path in the third row stays as it is.
    const Case cases[] = {
        {"song.qvp3", here + "/song.qvp3"},
        {"works/../歌.qvp3", here + "/歌.qvp3"},
        {"/elsewhere/song.qvp3", "/elsewhere/song.qvp3"},
        {"ab", "ab"},  // too short to stand for a path: left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        QByteArray program("quorvel");
        // Command line arguments arrive in the system's local encoding, so the name is converted
        // to it first. The arrays stay in scope for the call because argv only points into them.
        QByteArray argument = QString::fromUtf8(c.argument).toLocal8Bit();
        char* argv[] = {program.data(), argument.data(), nullptr};
        EXPECT_EQ(QuorvelApplication::ProjectPathArgument(2, argv), c.handed_on);
    }
    QByteArray program("quorvel");
    char* alone[] = {program.data(), nullptr};
    // Without an argument the result is a null string, not merely an empty one.
    EXPECT_TRUE(QuorvelApplication::ProjectPathArgument(1, alone).isNull());
    // The working directory belongs to the whole process. It is put back before the temporary
    // folder is removed at the end of the test.
    QDir::setCurrent(was);
}

// A file given on the command line to a logged-out start waits for the login,
// and the page says which: "开始创作" asks for it as the account button does,
// and the file opens once it is done.
TEST_F(StartPageTest, AHandedOverPathOpensAfterALoginByHand) {
    // The same course for both ways to the login, the account button and the start button. Each
    // round starts logged out with an empty opened_, as the fixture is shared by the two.
    for (const char* asked_by : {"login_btn_", "jump_studio_"}) {
        SCOPED_TRACE(asked_by);
        opened_.clear();
        SetLoggedIn(false);
        network_.refresh_succeeds = true;
        ShowPage();
        Bus()->SetSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true);
        auto* waiting = page_->findChild<QLabel*>(QStringLiteral("pending_path_lb_"));
        ASSERT_NE(waiting, nullptr);
        EXPECT_FALSE(waiting->isVisible());
        emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(QStringLiteral("/tmp/song.qvp3"));
        WaitUntil([] { return false; }, 200);
        EXPECT_TRUE(opened_.isEmpty());
        EXPECT_TRUE(waiting->isVisible());
        // The label names just the file and leaves out its folder.
        EXPECT_EQ(waiting->text(), "登录后将打开：song.qvp3");

        QTest::mouseClick(page_->findChild<QWidget*>(QLatin1String(asked_by)), Qt::LeftButton);
        LoginDialog* login = test::OpenDialog<LoginDialog>();
        ASSERT_NE(login, nullptr);
        SetLoggedIn(true);  // the phone confirmed the code
        login->accept();
        ASSERT_TRUE(WaitUntil([this] { return !opened_.isEmpty(); }, 3000));
        EXPECT_EQ(opened_, QStringList{"3 -1 /tmp/song.qvp3"});
        EXPECT_TRUE(PageGone());
        // The editor opened in this round is deleted so that the next begins without one. The
        // windows are gathered first, because deleting them changes the list being walked.
        QList<QPointer<QWidget>> editors;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CreateMainWindow*>(widget) != nullptr) {
                editors.append(widget);
            }
        }
        qDeleteAll(editors);
    }
}

TEST_F(StartPageTest, AFailedSilentRefreshWithoutTokenClearsBothConsents) {
    // Stored before the page is shown this time, because the refresh during the start is what
    // should clear them. It fails by the fake network's default, and the account has no token.
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    Bus()->SetSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true);
    ShowPage();
    EXPECT_FALSE(Bus()->GetBoolSetting("account_1", "account_is_have_show_create_agreement1", true));
    EXPECT_FALSE(Bus()->GetBoolSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true));
    // The person did not ask for this refresh, so its failure brings no toast.
    EXPECT_TRUE(toasts_.toasts.isEmpty());
}

TEST_F(StartPageTest, AccountButtonAsksForTheAgreementOnceThenShowsTheCode) {
    ShowPage();
    // Reads page_ at each call and clicks the same account button; only the account's state and
    // the stored consent change between the clicks.
    auto click = [this] { QTest::mouseClick(page_->login_button(), Qt::LeftButton); };
    Singleton<UserAccount>::Instance()->set_is_refreshing(true);
    click();
    EXPECT_EQ(toasts_.LastText(), "正在登录中，请稍等～");
    Singleton<UserAccount>::Instance()->set_is_refreshing(false);

    click();
    UserAgreementDialog* agreement = test::OpenDialog<UserAgreementDialog>();
    ASSERT_NE(agreement, nullptr);
    // Confirming without the tick leaves the agreement open and starts no login.
    test::ClickChild(agreement, "post_bt");  // not ticked: nothing
    EXPECT_TRUE(agreement->isVisible());
    EXPECT_EQ(test::OpenDialog<LoginDialog>(), nullptr);
    agreement->findChild<QCheckBox*>("agree_cb")->setChecked(true);
    test::ClickChild(agreement, "post_bt");
    EXPECT_TRUE(Bus()->GetBoolSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", false));
    LoginDialog* login = test::OpenDialog<LoginDialog>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->objectName(), "quorvel__LoginDialog");
    EXPECT_EQ(login->tips_label()->text(), "二维码加载中");
    test::ClickChild(login, "close_bt");

    // Accepted once: the code straight away.
    click();
    // The consent stored by the first acceptance makes the page skip the agreement.
    EXPECT_EQ(test::OpenDialog<UserAgreementDialog>(), nullptr);
    ASSERT_NE(test::OpenDialog<LoginDialog>(), nullptr);
    test::ClickChild(test::OpenDialog<LoginDialog>(), "close_bt");

    // A usable music-service token: a refresh instead of a dialog.
    Singleton<UserAccount>::Instance()->SaveLoginTokens(QStringLiteral("ma"), QStringLiteral("mr"));
    // Counted before the click, so that the refresh it causes is not confused with the one from
    // the start. Its second digit is 1, since a person asked.
    const qsizetype before = network_.Requests().size();
    click();
    EXPECT_TRUE(WaitUntil([&] { return network_.Requests().size() > before; }));
    EXPECT_EQ(network_.Requests().last(), "refresh 0 1");
    EXPECT_EQ(test::OpenDialog<LoginDialog>(), nullptr);
    Singleton<UserAccount>::Instance()->ClearLoginTokens();
}

TEST_F(StartPageTest, RefusingTheAgreementQuits) {
    ShowPage();
    QTest::mouseClick(page_->login_button(), Qt::LeftButton);
    ASSERT_NE(test::OpenDialog<UserAgreementDialog>(), nullptr);
    test::ClickChild(test::OpenDialog<UserAgreementDialog>(), "cancel_bt");
    // Refusing takes the same way out as closing the page, release before the engine goes off, and
    // all of it within the click.
    EXPECT_EQ(steps_, (QStringList{"engine on", "release", "engine off"}));
}

TEST_F(StartPageTest, LogoutClearsTheAccountAndBothConsents) {
    network_.refresh_succeeds = true;
    ShowPage();
    // Logged in only after the page is up, and given music tokens and both consents, so that each
    // of the checks below has something to see cleared.
    SetLoggedIn(true);
    Singleton<UserAccount>::Instance()->SaveLoginTokens(QStringLiteral("ma"), QStringLiteral("mr"));
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    Bus()->SetSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true);
    QSignalSpy logouts(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnUserEventLogoutByHomeService);
    // Called by name, which works for slots and invokable methods. Page and test share a thread,
    // so the call runs directly and its effects can be read on the next lines.
    QMetaObject::invokeMethod(page_.data(), "OnCorvaneLogoutBtnClicked");
    EXPECT_EQ(logouts.count(), 1);
    EXPECT_FALSE(LoginButton::IsLoggedIn());
    EXPECT_FALSE(Singleton<UserAccount>::Instance()->IsAccessTokenValid());
    EXPECT_FALSE(Bus()->GetBoolSetting("account_1", "account_is_have_show_create_agreement1", true));
    EXPECT_FALSE(Bus()->GetBoolSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true));
    EXPECT_EQ(page_->login_button()->name_label().text(), "点击登录账户");
}

// The product login answered without the user's id: the page cannot count the
// account as logged in, so the login is said to have failed and is cleared, and
// the creation asked for is given up instead of waiting on a half login.
TEST_F(StartPageTest, ALoginWithoutTheUsersIdFailsInWordsAndLeavesNoHalfLogin) {
    network_.refresh_succeeds = true;
    ShowPage();
    Bus()->SetSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true);
    Bus()->SetSetting("account_1", "account_is_have_show_create_agreement1", true);
    UserAccount* account = Singleton<UserAccount>::Instance();
    account->SaveLoginTokens(QStringLiteral("ma"), QStringLiteral("mr"));
    // Both tokens are set but the union id stays empty, as the fixture left it. The refresh then
    // succeeds on a login that is only half there.
    account->set_access_token(QStringLiteral("a"));
    account->set_refresh_token(QStringLiteral("r"));

    ClickStart();
    // The click starts a refresh because of the saved tokens. Its success answer is where the page
    // finds no id, reports the error and clears the account.
    ASSERT_TRUE(WaitUntil([this] { return toasts_.LastText() == "数据解析错误， 请稍后重试~"; }));
    EXPECT_EQ(network_.Requests().last(), "refresh 0 1");
    EXPECT_TRUE(account->access_token().isEmpty());
    EXPECT_TRUE(account->refresh_token().isEmpty());
    EXPECT_FALSE(account->IsAccessTokenValid());
    EXPECT_FALSE(Bus()->GetBoolSetting("account_1", "account_is_agree_user_agreement_and_privacy_policy", true));
    EXPECT_EQ(page_->login_button()->name_label().text(), "点击登录账户");
    EXPECT_FALSE(Singleton<QvLoading>::Instance()->isVisible());
    // Gives the page time to go on with the creation if it were still waiting. Neither a project
    // nor the login dialog may come up.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(test::OpenDialog<LoginDialog>(), nullptr);
}

}  // namespace
}  // namespace quorvel

#include "start_page_test.moc"
