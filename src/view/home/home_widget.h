#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "models/service/work_open_type.h"
#include "view/home/home_widget_contract.h"

class QFrame;
class QLabel;
class QPushButton;

namespace quorvel {

class AppBannerWidget;
struct AppEventInfo;
class HomeWidgetPresenter;
class HomeWorksWidget;
class LoginButton;

// The start page: "开始创作", the account button, the works panel and the way
// into the editor, which it leaves for good. Closing it any other way quits.
class HomeWidget : public QWidget, public HomeWidgetContract::ViewInterface {
    Q_OBJECT
public:
    static constexpr int kPendingPathDelayMs = 700;

    HomeWidget();
    ~HomeWidget() override;

    void InitView() override;
    // The start-up chain: stored tokens, export choices, crash upload, update
    // check, update offer, crash recovery; the silent account refresh beside it.
    void InitData() override;
    void ShowRestProject() override;
    void ShowUpdateVersion(bool show_dialog, const AppVersionInfo& release) override;
    void ShowAppEvents(const std::shared_ptr<AppUpdateInfo>& update_info) override;
    void UpdateUserInfo() override;
    void OnUserInfoLoaded(bool is_user_request) override;
    void OnUserInfoFailed(bool is_user_request) override;
    void UpdateUserAvatar() override;
    void ShowBlackUserDialog() override;

    // The guarded way into the editor: needs a login and the creation notice.
    void StartCreating(quorvel::WorkOpenType type, int work_id, QString path);
    // Leaves the start page for the editor window, which opens the work.
    void JumpToCreation(quorvel::WorkOpenType type, int work_id, const QString& path);

    const QString& PendingWorkPath() const { return pending_path_; }
    HomeWidgetContract::PresenterInterface* presenter() const;
    LoginButton* login_button() const { return login_btn_; }
    HomeWorksWidget* works_widget() const { return works_; }
    AppBannerWidget* banner_place() const { return banner_widget_; }

signals:
    // Emitted once, from the first show event.
    void SnFirstShown();

public slots:
    void SlOpenProgramWorkPath(QString path);
    void on_jump_studio__clicked();
    void OnCorvaneLoginBtnClicked(bool checked);
    void OnCorvaneLogoutBtnClicked();
    // A banner event: its web page, or the project it brought.
    void OnAppBannerClicked(const quorvel::AppEventInfo& info);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct RequestedCreation {
        WorkOpenType type;
        int work_id;
        QString path;
    };

    void BuildForm();
    void LoadExportChoices();
    void OpenPendingPath();
    void ShowWaitingFile();
    // The recovery question for the backup of work `id`.
    void AskToRestore(int id);
    // A creation that did not happen (no login, the notice refused); a restore
    // asks its question again.
    void GiveUpCreation(const RequestedCreation& creation);
    // The login dialog, or the browser login it led to, closed without a login.
    void OnLoginDeclined();
    // The account button's way to a login: the agreement first, then the QR dialog.
    void AskForLogin();
    void OpenLoginDialog();
    // The creation asked for before the login, once the login has completed.
    void ResumeCreation();
    void QuitFromStartPage();

    std::unique_ptr<HomeWidgetPresenter> presenter_;
    QFrame* home_frame_ = nullptr;
    QLabel* app_name_logo_lb_ = nullptr;
    QLabel* logo_img_ = nullptr;
    AppBannerWidget* banner_widget_ = nullptr;
    LoginButton* login_btn_ = nullptr;
    QPushButton* jump_studio_ = nullptr;
    QWidget* home_content_parent_layout_ = nullptr;
    HomeWorksWidget* works_ = nullptr;
    QString pending_path_;
    QLabel* pending_path_lb_ = nullptr;
    // Kept from a logged-out "开始创作" or template row until the login it led to completes.
    std::optional<RequestedCreation> creation_after_login_;
    bool opening_ = false;
    bool leaving_ = false;
    bool shown_ = false;
};

}  // namespace quorvel
