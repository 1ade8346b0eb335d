/*
 * Builds the start page and decides when it gives way to the creation window. Creations asked for
 * by the start button, the works list, the banner or a crash restore pass through StartCreating,
 * which may park one in creation_after_login_; OnUserInfoLoaded resumes it and OnLoginDeclined
 * gives it up. A file handed over at start takes its own path through pending_path_ and
 * OpenPendingPath, and goes ahead of a parked creation. Both paths end in JumpToCreation, which
 * closes and deletes the page. InitView makes the works panel and the signal connections, so it
 * runs before InitData starts loading.
 */
#include "view/home/home_widget.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "models/account/user_account.h"
#include "models/export/app_config_center.h"
#include "models/log/log_line.h"
#include "models/network/app_update_info.h"
#include "models/provider/model_provider.h"
#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/works/user_work_center.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/login_button.h"
#include "view/common/qv_toast.h"
#include "view/common/work_texts.h"
#include "view/create/create_main_window.h"
#include "view/dialog/black_user_dialog.h"
#include "view/dialog/create_agreement1_dialog.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/op_sel_dialog.h"
#include "view/dialog/upload_crash_dialog.h"
#include "view/dialog/user_agreement_dialog.h"
#include "view/home/app_banner_widget.h"
#include "view/home/banner_project_files.h"
#include "view/home/home_widget_presenter.h"
#include "view/home/home_works_widget.h"
#include "view/login/login_dialog.h"
#include "view/util/screen_util.h"
#include "view/util/web_link.h"

namespace quorvel {

namespace {

constexpr int kRightColumnWidth = 550;
// The left column gets 890 - 2 * 56 - 51 - 550 = 177 px; less the 40 px logo and this gap, 133 px
// are left for the name image.
constexpr int kLogoGap = 4;
constexpr int kPendingPathLabelHeight = 28;
// The 150 × 15 name image, scaled to the 133 px the logo row has left.
constexpr QSize kAppNameSize(133, 15);

// At a ratio of 1.5 the 40 × 40 logo is asked for as 60 × 60 device pixels; the ratio set on the
// pixmap makes it still take 40 × 40 on the page.
QPixmap Rendered(const QString& image, const QSize& size, qreal ratio) {
    QPixmap pixmap = QIcon(image).pixmap(size, ratio);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace

HomeWidget::HomeWidget() {
    // Comes before BuildForm, whose style sheet already names an image from the resources.
    InitImageResources();
    setObjectName(QStringLiteral("quorvel__HomeWidget"));
    BuildForm();
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(this);
    setWindowTitle(QStringLiteral("Corvane Vireon·Quorvel"));
    // home_frame_ paints the background, and the translucent window leaves its rounded
    // bottom-right corner unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    // Made after BuildForm, so that a call back into the page finds its labels and buttons.
    presenter_ = std::make_unique<HomeWidgetPresenter>(this);
    presenter_->InitSn();
}

HomeWidget::~HomeWidget() { QV_DEBUG(LOG_CAT_APP) << "home widget destroy"; }

HomeWidgetContract::PresenterInterface* HomeWidget::presenter() const { return presenter_.get(); }

// Only makes and lays out the widgets. The logo pictures, the works panel and the connections
// other than the start button's wait for InitView.
void HomeWidget::BuildForm() {
    setFixedSize(890, 532);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    home_frame_ = new QFrame(this);
    home_frame_->setObjectName(QStringLiteral("home_frame_"));
    home_frame_->setStyleSheet(QStringLiteral("#home_frame_{background-color:#101216;border-bottom-right-radius:10px;}"));
    outer->addWidget(home_frame_);
    auto* columns = new QHBoxLayout(home_frame_);
    columns->setContentsMargins(56, 32, 56, 60);
    columns->setSpacing(0);

    auto* left = new QVBoxLayout();
    left->setSpacing(0);
    auto* logo_row = new QWidget(home_frame_);
    logo_row->setFixedHeight(40);
    auto* logo_layout = new QHBoxLayout(logo_row);
    logo_layout->setContentsMargins(0, 0, 0, 0);
    // Margins, the spacer and the 550 px right column leave the left column 177 px:
    // a wider logo row would squeeze the works panel and cut its last column.
    logo_layout->setSpacing(kLogoGap);
    logo_img_ = new QLabel(logo_row);
    logo_img_->setObjectName(QStringLiteral("logo_img_"));
    logo_img_->setFixedSize(40, 40);
    app_name_logo_lb_ = new QLabel(logo_row);
    app_name_logo_lb_->setObjectName(QStringLiteral("app_name_logo_lb_"));
    app_name_logo_lb_->setFixedSize(kAppNameSize);
    logo_layout->addWidget(logo_img_);
    logo_layout->addWidget(app_name_logo_lb_);
    logo_layout->addStretch();
    left->addWidget(logo_row);
    // While the banner is hidden, this stretch and the one after it together push the login row to
    // the bottom.
    left->addStretch();
    banner_widget_ = new AppBannerWidget(home_frame_);
    banner_widget_->setObjectName(QStringLiteral("banner_widget_"));
    banner_widget_->setFixedSize(180, 304);
    // A hidden widget takes no room in its layout, so the 180 px banner doesn't widen the 177 px
    // column.
    banner_widget_->hide();
    left->addWidget(banner_widget_);
    left->addStretch();
    auto* login_row = new QWidget(home_frame_);
    login_row->setObjectName(QStringLiteral("login_widget_"));
    login_row->setFixedHeight(50);
    login_row->setAttribute(Qt::WA_StyledBackground);
    login_row->setStyleSheet(QStringLiteral("#login_widget_{background-color:#1C1F22;border-radius:10px;}"));
    auto* login_layout = new QHBoxLayout(login_row);
    login_layout->setContentsMargins(0, 0, 0, 0);
    login_btn_ = new LoginButton(login_row);
    login_btn_->setObjectName(QStringLiteral("login_btn_"));
    login_btn_->setFixedHeight(50);
    login_btn_->setStyleSheet(QStringLiteral("QPushButton{background-color:#1C1F22;border-radius:10px;border:none;}"));
    login_layout->addWidget(login_btn_);
    left->addWidget(login_row);
    columns->addLayout(left);
    columns->addSpacing(51);

    auto* right = new QVBoxLayout();
    right->setSpacing(0);
    jump_studio_ = new QPushButton(QStringLiteral("开始创作"), home_frame_);
    jump_studio_->setObjectName(QStringLiteral("jump_studio_"));
    jump_studio_->setFixedSize(550, 120);
    jump_studio_->setCursor(Qt::PointingHandCursor);
    jump_studio_->setStyleSheet(QStringLiteral(
        "QPushButton{font-size:20px;color:white;text-align:right;padding-right:40px;background-color:#24282C;"
        "background-image:url(:/img/home/start_creation_default);background-repeat:no-repeat;"
        "background-position:left center;border:1px solid transparent;border-radius:10px;}"
        "QPushButton:hover{background-color:#282C30;border:1px solid #33ffffff;}"));
    right->addWidget(jump_studio_);
    // Names the file handed over at start while it waits for a login.
    pending_path_lb_ = new QLabel(home_frame_);
    pending_path_lb_->setObjectName(QStringLiteral("pending_path_lb_"));
    pending_path_lb_->setFixedSize(kRightColumnWidth, kPendingPathLabelHeight);
    pending_path_lb_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pending_path_lb_->setStyleSheet(QStringLiteral("#pending_path_lb_{font-size:12px;color:#99ffffff;}"));
    pending_path_lb_->hide();
    right->addWidget(pending_path_lb_);
    right->addStretch();
    home_content_parent_layout_ = new QWidget(home_frame_);
    home_content_parent_layout_->setObjectName(QStringLiteral("home_content_parent_layout"));
    home_content_parent_layout_->setMinimumHeight(280);
    home_content_parent_layout_->setFixedWidth(kRightColumnWidth);
    auto* content_layout = new QVBoxLayout(home_content_parent_layout_);
    content_layout->setContentsMargins(0, 0, 0, 0);
    right->addWidget(home_content_parent_layout_);
    columns->addLayout(right);

    connect(jump_studio_, &QPushButton::clicked, this, &HomeWidget::on_jump_studio__clicked);
}

void HomeWidget::InitView() {
    const qreal ratio = devicePixelRatioF();
    logo_img_->setPixmap(Rendered(QStringLiteral(":/img/home/app_logo"), logo_img_->size(), ratio));
    app_name_logo_lb_->setPixmap(Rendered(QStringLiteral(":/img/home/app_name_logo_small"), kAppNameSize, ratio));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 × 1080 screen the page lands at 515, 274. This counts on the primary screen
        // starting at 0, 0.
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    // The banner is built and running, but the start page keeps it out of sight.
    banner_widget_->initWidget();
    banner_widget_->initForm();
    banner_widget_->hide();
    works_ = new HomeWorksWidget(home_content_parent_layout_);
    home_content_parent_layout_->layout()->addWidget(works_);
    works_->InitView();
    works_->InitData();

    // Serves for one path only: the slot undoes this connection when it first runs.
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
            &HomeWidget::SlOpenProgramWorkPath);
    connect(login_btn_, &LoginButton::clicked, this, &HomeWidget::OnCorvaneLoginBtnClicked);
    connect(login_btn_, &LoginButton::SnLogoutClickedByLoginBt, this, &HomeWidget::OnCorvaneLogoutBtnClicked);
    connect(works_, &HomeWorksWidget::SlJumpCreation, this, &HomeWidget::StartCreating);
    connect(banner_widget_, &AppBannerWidget::SnAppBannerClick, this, &HomeWidget::OnAppBannerClicked);
}

// An event with a qvp_uri stands for a project, opened as a template from the folder that
// BannerProjectFiles::Unpack fills; an event without one is a plain link. The project file is
// looked for at each press, so a package that is not unpacked yet ends in the toast.
void HomeWidget::OnAppBannerClicked(const AppEventInfo& info) {
    if (info.qvp_uri.isEmpty()) {
        OpenWebLink(info.uri);
        return;
    }
    const QString path = BannerProjectFiles::ProjectPath(info.qvp_name);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        StartCreating(WorkOpenType::Template, -1, path);
        return;
    }
    ShowToast(MissingWorkFileText(), kToastError);
    // The banner downloads a missing package again; a name that is no plain
    // file name never had one.
    const QString zip = BannerProjectFiles::ZipPath(info.qvp_name);
    if (!zip.isEmpty()) {
        QFile::remove(zip);
    }
}

void HomeWidget::LoadExportChoices() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    const QString stored = bus->GetStringSetting("project", "project_export_setting_1", QString());
    // Without stored export settings the preferred audio format isn't read either, and the config
    // keeps what it has.
    if (stored.isEmpty()) {
        return;
    }
    AppConfigCenter* config = Singleton<AppConfigCenter>::Instance();
    // Text that doesn't parse, or isn't a JSON object, becomes an empty object here and raises no
    // error.
    config->LoadExportSettings(QJsonDocument::fromJson(stored.toUtf8()).object());
    config->set_preferred_audio_format(
        bus->GetStringSetting("preferences", "preferences_export_audio_fmt", QStringLiteral("WAV")));
}

// Each of the three branches asks for the update check once. When the crash dialog is shown the
// check waits until it has finished, so that the two don't put up dialogs over each other.
void HomeWidget::InitData() {
    Singleton<UserAccount>::Instance()->LoadStoredTokens();
    LoadExportChoices();
    const QString dump_id = presenter_->GetLatestCrashDumpId();
    if (dump_id.isEmpty()) {
        presenter_->CheckAppUpdate();
    } else if (presenter_->IsNoMoreUploadCrashTips()) {
        presenter_->SkipCrashUpload(dump_id);
        presenter_->CheckAppUpdate();
    } else {
        // False reads the crashed work's id without using it up: ShowRestProject still needs it
        // later.
        auto* dialog = new UploadCrashDialog(dump_id, presenter_->TakeLatestCrashWorkId(false), this);
        connect(dialog, &QDialog::finished, this, [this] { presenter_->CheckAppUpdate(); });
        dialog->open();
    }
    // open() doesn't block, so the data loads while the crash dialog may still be up.
    presenter_->LoadData();
}

// The restore question comes after the update question: at once when there is no dialog to show,
// otherwise when the dialog is rejected. Any other result skips it and leaves the crash's work id
// untouched.
void HomeWidget::ShowUpdateVersion(bool show_dialog, const AppVersionInfo& release) {
    const auto& make_dialog = DialogSeams::Get().update_version_dialog;
    if (!show_dialog || !make_dialog) {
        ShowRestProject();
        return;
    }
    QDialog* dialog = make_dialog(this, release);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Rejected) {
            ShowRestProject();
        }
    });
    dialog->open();
}

void HomeWidget::ShowRestProject() {
    // A file handed over at start goes before a restore. The id isn't used up, so the question can
    // still come another time.
    if (!pending_path_.isEmpty()) {
        return;
    }
    const int id = presenter_->TakeLatestCrashWorkId(false);
    // An id of 0 means there is no crashed work, and the backup lookup is skipped for it.
    const bool has_backup = id != 0 && Singleton<UserWorkCenter>::Instance()->HasNewerAutoBackup(id);
    QV_DEBUG(LOG_CAT_WORK) << "恢复工程检测：" << id << "，" << has_backup;
    if (!has_backup) {
        // With no newer backup there is nothing to ask, so the id is used up and isn't looked at
        // again.
        presenter_->TakeLatestCrashWorkId(true);
        return;
    }
    AskToRestore(id);
}

// The crash's work id is kept until the restored work opens or the person says
// no: a restore given up on the way (no login) asks again.
void HomeWidget::AskToRestore(int id) {
    auto* dialog = new OpSelDialog(QStringLiteral("恢复工程文件"),
                                   QStringLiteral("检测到程序意外退出，是否打开并恢复上次编辑的工程文件？"), this);
    // Accepting doesn't clear the id; JumpToCreation does that when the page really leaves. Any
    // other result, closing the dialog included, counts as a no.
    connect(dialog, &QDialog::finished, this, [this, id](int result) {
        if (result == QDialog::Accepted) {
            StartCreating(WorkOpenType::Restore, id, QString());
        } else {
            presenter_->TakeLatestCrashWorkId(true);
        }
    });
    dialog->open();
}

// Ends a creation that was stopped on its way. Only a restore has a question left open, so it is
// asked again; the other kinds are simply dropped and can be started anew from the page.
void HomeWidget::GiveUpCreation(const RequestedCreation& creation) {
    if (creation.type == WorkOpenType::Restore) {
        // After the dialog that ended it has gone.
        QTimer::singleShot(0, this, [this, id = creation.work_id] { AskToRestore(id); });
    }
}

// The start page keeps its banner hidden: the news is not shown here.
void HomeWidget::ShowAppEvents(const std::shared_ptr<AppUpdateInfo>&) {}

void HomeWidget::UpdateUserInfo() { login_btn_->UpdateUserInfo(); }

void HomeWidget::UpdateUserAvatar() { login_btn_->UpdateAvatar(); }

void HomeWidget::OnUserInfoLoaded(bool) {
    login_btn_->UpdateUserInfo();
    // A file handed over at start waits for a login, the silent one or one by
    // hand, and goes before a creation asked for meanwhile.
    if (!pending_path_.isEmpty()) {
        // A plain reset and not GiveUpCreation: that would put the restore question up over a file
        // about to open. A dropped restore still keeps its stored id.
        creation_after_login_.reset();
        OpenPendingPath();
    } else {
        ResumeCreation();
    }
}

void HomeWidget::OnUserInfoFailed(bool is_user_request) {
    // When no creation waits, a failed refresh leaves the page as it is and opens no login.
    if (!creation_after_login_.has_value()) {
        return;
    }
    // Asking again after a refresh the person started could go round in circles: with a token that
    // still counts as valid, AskForLogin would only start the same refresh once more.
    if (is_user_request) {
        OnLoginDeclined();
        return;
    }
    // The silent refresh a creation waited for found no login: the person is asked.
    AskForLogin();
}

void HomeWidget::OnLoginDeclined() {
    if (creation_after_login_.has_value()) {
        // The exchange empties the slot before GiveUpCreation runs, so one creation is given up
        // only once.
        GiveUpCreation(*std::exchange(creation_after_login_, std::nullopt));
    }
}

void HomeWidget::ShowBlackUserDialog() { (new BlackUserDialog(this))->open(); }

void HomeWidget::OnCorvaneLoginBtnClicked(bool) {
    // A login through the account button stands for itself: a creation parked earlier must not
    // start by surprise after it.
    creation_after_login_.reset();
    AskForLogin();
}

// Takes the shortest way to a login: a stored token that is still valid only needs a refresh,
// otherwise the agreement and the QR dialog follow. The running refresh is tested before the
// token, or a second refresh could start on top of the first.
void HomeWidget::AskForLogin() {
    if (LoginButton::IsLoggedIn()) {
        return;
    }
    UserAccount* account = Singleton<UserAccount>::Instance();
    if (account->is_refreshing()) {
        ShowToast(QStringLiteral("正在登录中，请稍等～"), kToastError);
        return;
    }
    if (account->IsAccessTokenValid()) {
        presenter_->RefreshUserInfo(true);
        return;
    }
    if (presenter_->IsUserAgreementAccepted()) {
        OpenLoginDialog();
        return;
    }
    auto* agreement = new UserAgreementDialog(this);
    connect(agreement, &QDialog::finished, this, [this](int result) {
        // Refusing the agreement ends the program, so a parked creation needs no settling here; a
        // restore's id stays stored.
        if (result != QDialog::Accepted) {
            QuitFromStartPage();
            return;
        }
        presenter_->SetUserAgreementAccepted(true);
        OpenLoginDialog();
    });
    agreement->show();
}

void HomeWidget::OpenLoginDialog() {
    auto* dialog = new LoginDialog(this);
    // The QR dialog closes when the person turns to the browser login: that is
    // no refusal.
    auto to_browser = std::make_shared<bool>(false);
    // Both handlers use `to_browser` after this function has returned, hence a shared_ptr and not
    // a local bool. It tells a QR dialog closed for the browser login from one that was refused;
    // only the refusal gives up the parked creation.
    auto refresh_on_login = [this, to_browser](int result) {
        if (result == QDialog::Accepted) {
            presenter_->RefreshUserInfo(true);
        } else if (!*to_browser) {
            OnLoginDeclined();
        }
    };
    connect(dialog, &QDialog::finished, this, refresh_on_login);
    connect(dialog, &LoginDialog::PhoneLoginButtonClicked, this, [this, to_browser] {
        // Without a browser login (tests may empty it) the button only closes the QR dialog.
        if (const auto& make = DialogSeams::Get().browser_login_dialog) {
            *to_browser = true;
            // The flag is already set when this dialog is made, so the end of the QR dialog no
            // longer counts. From here the browser dialog's result alone decides whether the
            // parked creation goes on.
            QDialog* browser = make(this);
            connect(browser, &QDialog::finished, this, [this](int result) {
                if (result == QDialog::Accepted) {
                    presenter_->RefreshUserInfo(true);
                } else {
                    OnLoginDeclined();
                }
            });
            browser->open();
        }
    });
    // The handlers are connected before the setup calls, so a signal sent during setup would reach
    // them too.
    dialog->InitView();
    dialog->InitData();
    dialog->open();
}

void HomeWidget::OnCorvaneLogoutBtnClicked() {
    if (!LoginButton::IsLoggedIn()) {
        return;
    }
    ShowLoading();
    creation_after_login_.reset();
    // The tokens go before the logout signal, so that its listeners find them cleared.
    Singleton<UserAccount>::Instance()->ClearLoginTokens();
    // Both consents go with the login: the next login asks for the user agreement again, and the
    // next creation shows its notice again.
    presenter_->SetCreateAgreementShown(false);
    presenter_->SetUserAgreementAccepted(false);
    emit Singleton<HomeModuleService>::Instance()->SnUserEventLogoutByHomeService();
    login_btn_->UpdateUserInfo();
    HideLoading();
}

void HomeWidget::QuitFromStartPage() {
    emit Singleton<HomeModuleService>::Instance()->SnQuitApplicationByHomeService();
    // Deleted later and not at once, because this runs inside the page's own closeEvent or the
    // finished handler of one of its dialogs.
    deleteLater();
}

void HomeWidget::on_jump_studio__clicked() { StartCreating(WorkOpenType::New, -1, QString()); }

// The gate in front of JumpToCreation. It tests in order for a waiting file, a refresh under way,
// a missing login and an unseen notice; the two login cases park the request, and ResumeCreation
// later sends it through all the tests again. A press on the start button without a login parks
// {New, -1, ""}, opens the login and, once the user info is loaded, comes back here and passes.
void HomeWidget::StartCreating(WorkOpenType type, int work_id, QString path) {
    // A file handed over at start goes before any creation: it opens after the
    // login, or is opening already.
    const bool path_waits = !pending_path_.isEmpty();
    // With a waiting file and no login the call still goes on, but only to bring up the login:
    // nothing is parked then, so the file opens and not this creation.
    if (path_waits && (opening_ || LoginButton::IsLoggedIn())) {
        return;
    }
    const RequestedCreation creation{type, work_id, path};
    if (Singleton<UserAccount>::Instance()->is_refreshing()) {
        ShowToast(QStringLiteral("正在登录中，请稍等～"), kToastError);
        // The refresh under way decides: the creation goes on after it.
        if (!path_waits) {
            // There is room for one creation only: a later request replaces the earlier one.
            creation_after_login_ = creation;
        }
        return;
    }
    if (!LoginButton::IsLoggedIn()) {
        ShowToast(QStringLiteral("请登录后再进行创作哦~"), kToastError);
        // Not everyone knows the account button: the login opens here, and the
        // creation goes on after it.
        if (!path_waits) {
            creation_after_login_ = creation;
        }
        // Comes after the parking, so that a refused login finds the creation it has to give up.
        AskForLogin();
        return;
    }
    if (!presenter_->IsCreateAgreementShown()) {
        auto* notice = new CreateAgreement1Dialog(this);
        // The notice is marked as shown by this signal and not by being accepted; accepted without
        // it, it comes up again at the next creation.
        connect(notice, &CreateAgreement1Dialog::haveShowClick, presenter_.get(),
                [this] { presenter_->SetCreateAgreementShown(true); });
        // The answer is needed before going on, so the notice runs in a loop of its own while the
        // page's other events continue.
        if (notice->exec() != QDialog::Accepted) {
            GiveUpCreation(creation);
            return;
        }
    }
    JumpToCreation(type, work_id, path);
}

void HomeWidget::ResumeCreation() {
    // The login is tested again here: without one the creation stays parked and isn't lost.
    if (!creation_after_login_.has_value() || !LoginButton::IsLoggedIn()) {
        return;
    }
    const RequestedCreation creation = *std::exchange(creation_after_login_, std::nullopt);
    // After the refresh's busy ring is gone: the creation notice may open in its own loop.
    QTimer::singleShot(0, this, [this, creation] { StartCreating(creation.type, creation.work_id, creation.path); });
}

void HomeWidget::JumpToCreation(WorkOpenType type, int work_id, const QString& path) {
    // While a file's delay runs nothing else may open: it would delete this page, and with it the
    // timer that is to open the file.
    if (opening_) {
        return;
    }
    // Must be set before close(), or closeEvent would ignore the closing and quit the program.
    leaving_ = true;
    if (type == WorkOpenType::Restore) {
        // The backup's question is answered for good once its work opens.
        presenter_->TakeLatestCrashWorkId(true);
    }
    presenter_->DisconnectSn();
    close();
    auto* window = new CreateMainWindow();
    CreateMainContract::ViewInterface* view = window;
    view->InitView();
    view->InitData();
    // Sent only after the new window's InitView and InitData, so that it is set up when the work
    // to open is announced. For a file or a template work_id is -1 and the path names the work; a
    // restore goes by its id with an empty path.
    emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(type, work_id, path);
    // Handlers of this page may still be on the call stack, so it is deleted once control is back
    // in the event loop.
    deleteLater();
}

void HomeWidget::SlOpenProgramWorkPath(QString path) {
    pending_path_ = path;
    // The page takes a single path: a second one must not overwrite the first while it waits for
    // the login or the delay.
    disconnect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
               &HomeWidget::SlOpenProgramWorkPath);
    // Without a login the path stays in pending_path_, and OnUserInfoLoaded opens it later.
    if (LoginButton::IsLoggedIn()) {
        OpenPendingPath();
        return;
    }
    ShowWaitingFile();
}

void HomeWidget::ShowWaitingFile() {
    const QString name = QFileInfo(pending_path_).fileName();
    const QString text = QStringLiteral("登录后将打开：") + name;
    // A name too long for the label loses its middle, so its beginning and its file ending stay
    // readable; the tooltip holds the full path.
    pending_path_lb_->setText(
        pending_path_lb_->fontMetrics().elidedText(text, Qt::ElideMiddle, pending_path_lb_->width()));
    pending_path_lb_->setToolTip(QDir::toNativeSeparators(pending_path_));
    pending_path_lb_->show();
}

void HomeWidget::OpenPendingPath() {
    // Both the arrival of the path and a loaded login can lead here; opening_ keeps the second
    // call from starting another timer.
    if (pending_path_.isEmpty() || opening_) {
        return;
    }
    opening_ = true;
    // The page is the timer's context object, so the call is dropped if the page is deleted during
    // the delay.
    QTimer::singleShot(kPendingPathDelayMs, this, [this] {
        const QString path = pending_path_;
        // The path is copied out and both members are cleared before the jump: JumpToCreation
        // returns at once while opening_ is still set, and the file would never open.
        pending_path_.clear();
        opening_ = false;
        JumpToCreation(WorkOpenType::File, -1, path);
    });
}

void HomeWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes again whenever the page is hidden and shown once more; shown_ limits
    // SnFirstShown to the first.
    if (!shown_) {
        shown_ = true;
        emit SnFirstShown();
    }
}

void HomeWidget::closeEvent(QCloseEvent* event) {
    // Only JumpToCreation sets this: its close() takes away the page while the program goes on in
    // the creation window.
    if (leaving_) {
        event->accept();
        return;
    }
    // The start page is the program: closing it quits, after an orderly release.
    event->ignore();
    // The ignored event leaves the page standing; the deleteLater in this call is what removes it.
    QuitFromStartPage();
}

}  // namespace quorvel
