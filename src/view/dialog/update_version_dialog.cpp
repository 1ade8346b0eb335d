/*
 * Drives one update from the offer to the start of the installer, through requests and notices on
 * the ModelProvider bus. Confirming either checks an installer already on disk or emits a download
 * request, whose start, progress, failure and success come back through the slots. A finished
 * download goes through VerifyThen before RunInstaller hands it over. Two flags hold the stage:
 * downloading_ decides which buttons show and whether notices count, and verifying_ blocks a
 * second confirmation while a check runs.
 */
#include "view/dialog/update_version_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>

#include "models/network/http/download_handle.h"
#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "ui_update_version_dialog.h"
#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/installer_check.h"
#include "view/util/web_link.h"

namespace quorvel {

namespace {
const char kDownloadFailed[] = "更新包下载失败，请稍后重试～";
const char kDigestFailed[] = "更新包校验失败，请稍后重试～";

QString Megabytes(qint64 bytes) {
    // With 1024000 bytes to the megabyte, 5120000 bytes show as "5.0".
    return QString::number(double(bytes) / UpdateVersionDialog::kBytesPerMb, 'f', 1);
}
}  // namespace

UpdateVersionDialog::UpdateVersionDialog(const AppVersionInfo& release, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_UpdateVersionDialog>()), release_(release) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Sets the visibility of the buttons before the dialog first shows; it reads release_.forced,
    // which the initializer list has already filled.
    SetDownloading(false);
    connect(ui_->close_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->ignore_bt, &QPushButton::clicked, this, &UpdateVersionDialog::onIgnore);
    connect(ui_->post_bt, &QPushButton::clicked, this, &UpdateVersionDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &UpdateVersionDialog::onCancel);
    FillLabels();
    const QString name = InstallerCheck::FileName(release_.url);
    // An address without a usable file name leaves the path empty, and onPost then refuses instead
    // of requesting a download.
    installer_path_ = name.isEmpty() ? QString() : ContainedFilePath(DataPaths::AppUpdateDir(), name);

    ModelProvider* bus = Bus();
    connect(bus, &ModelProvider::SnRepDownloadStart, this, &UpdateVersionDialog::SlDownloadStart);
    connect(bus, &ModelProvider::SnRepDownloadProgressChangedByNet, this,
            &UpdateVersionDialog::SlDownloadProgressChanged);
    connect(bus, &ModelProvider::SnRepDownloadFailByNet, this, &UpdateVersionDialog::SlDownloadFail);
    connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this, &UpdateVersionDialog::SlDownloadSuccess);
}

UpdateVersionDialog::~UpdateVersionDialog() = default;

void UpdateVersionDialog::FillLabels() {
    ui_->app_name_logo_lb_->setPixmap(QIcon(QStringLiteral(":/img/home/%1").arg(QStringLiteral("app_name_logo_small")))
                                          .pixmap(QSize(120, 12), devicePixelRatioF()));
    ui_->version_name_label->setText(tr("当前版本：") + QCoreApplication::applicationVersion());
    ui_->version_num_label->setText(tr("更新版本：") + release_.name);
    ui_->content_label->setText(release_.content);
}

// The flag and the buttons change together here, so they cannot disagree. A forced release keeps
// the close and ignore buttons hidden in both states.
void UpdateVersionDialog::SetDownloading(bool downloading) {
    downloading_ = downloading;
    ui_->cancel_bt->setVisible(downloading);
    ui_->progress_layout->setVisible(downloading);
    ui_->post_bt->setVisible(!downloading);
    const bool closable = !downloading && !release_.forced;
    ui_->close_bt->setVisible(closable);
    ui_->ignore_bt->setVisible(closable);
}

void UpdateVersionDialog::onIgnore() {
    Bus()->SetSetting("app_version", "app_version_ignore_version_code", release_.build_id);
    reject();
}

void UpdateVersionDialog::onPost() {
    // The slot is public, so it guards itself as well as relying on the hidden or disabled button.
    if (downloading_ || verifying_) {
        return;
    }
    if (installer_path_.isEmpty()) {
        Refuse(tr(kDownloadFailed));
        return;
    }
    // Without a digest no installer could ever be started: nothing to fetch.
    if (release_.md5.isEmpty()) {
        Refuse(tr(kDigestFailed));
        return;
    }
    // A file left by an earlier attempt can save the download, but only if its digest matches;
    // otherwise VerifyThen removes it and fetches a new one.
    if (QFile::exists(installer_path_)) {
        VerifyThen(installer_path_, false);
        return;
    }
    // The flag must be set before the request: if the start notice arrived during the emit,
    // SlDownloadStart would find it false and cancel the new download.
    SetDownloading(true);
    emit Bus()->SnReqDownloadFileByNet(release_.url, installer_path_, NetworkProvider::kDownloadInstaller, QString(),
                                       release_.size);
}

// The digest of a large installer takes seconds: it runs off the GUI thread,
// "立即更新" waits for it.
void UpdateVersionDialog::VerifyThen(const QString& path, bool downloaded) {
    verifying_ = true;
    ui_->post_bt->setEnabled(false);
    // On a mismatch, `downloaded` decides what follows: a fresh file ends in an error, a leftover
    // is replaced by a new download. That one returns through SlDownloadSuccess with `downloaded`
    // true, so a bad digest cannot cause an endless loop of fetches.
    InstallerCheck::MatchesOffThread(this, path, release_, [this, path, downloaded](bool matches) {
        verifying_ = false;
        ui_->post_bt->setEnabled(true);
        if (matches) {
            RunInstaller();
            return;
        }
        // Removed in both cases, or the next confirmation would find the bad file and spend
        // another check on it.
        QFile::remove(path);
        if (downloaded) {
            Refuse(tr(kDigestFailed));
            return;
        }
        // A leftover of an earlier attempt: fetched again.
        SetDownloading(true);
        emit Bus()->SnReqDownloadFileByNet(release_.url, path, NetworkProvider::kDownloadInstaller, QString(),
                                           release_.size);
    });
}

// The common way out of a failure: it shows the text if a toast hook is set and, with or without
// one, brings back the offer so the user can try again.
void UpdateVersionDialog::Refuse(const QString& text) {
    if (const auto& toast = DialogSeams::Get().toast) {
        toast(kToastError, text);
    }
    SetDownloading(false);
}

bool UpdateVersionDialog::IsOurs(const QString& url, NetworkProvider::DOWNLOAD_TYPE type) const {
    return type == NetworkProvider::kDownloadInstaller && url == release_.url;
}

void UpdateVersionDialog::SlDownloadStart(QString url, NetworkProvider::DOWNLOAD_TYPE type, QString,
                                          std::shared_ptr<DownloadHandle> response) {
    if (!IsOurs(url, type) || response == nullptr) {
        return;
    }
    if (downloading_) {
        download_ = std::move(response);
    } else {
        response->Cancel();  // "取消" came before the download had started
    }
}

void UpdateVersionDialog::SlDownloadProgressChanged(QString url, qlonglong progress, qlonglong,
                                                    NetworkProvider::DOWNLOAD_TYPE type, QString) {
    if (!IsOurs(url, type) || !downloading_) {
        return;
    }
    // The announced size is the 100 % mark, not the reply's length.
    if (release_.size != 0) {
        // 512000 of 2048000 bytes gives 25. The size check above avoids a division by zero; the
        // text below is updated either way.
        ui_->download_progressbar->setValue(int(float(progress) / float(release_.size) * 100.0f));
        ui_->download_progressbar->repaint();
    }
    ui_->progress_text_label->setText(Megabytes(progress) + QStringLiteral(" MB / ") + Megabytes(release_.size) +
                                      QStringLiteral(" MB"));
}

void UpdateVersionDialog::SlDownloadFail(QString url, QString err_msg, NetworkProvider::DOWNLOAD_TYPE type, QString) {
    // After a cancel the aborted download's own failure is no news.
    if (!IsOurs(url, type) || !downloading_) {
        return;
    }
    // The transfer is over, so the handle is dropped and a later cancel has nothing to act on.
    download_.reset();
    Refuse(err_msg);
}

void UpdateVersionDialog::SlDownloadSuccess(QString url, QString, NetworkProvider::DOWNLOAD_TYPE type, QString) {
    if (!IsOurs(url, type) || !downloading_) {
        return;
    }
    download_.reset();
    // This shows the confirming button again; VerifyThen then keeps it disabled until the check
    // ends.
    SetDownloading(false);
    VerifyThen(installer_path_, true);
}

void UpdateVersionDialog::onCancel() {
    // The handle is null until the start notice arrives. A cancel before that only clears the
    // flag, and SlDownloadStart cancels the handle when it comes.
    if (download_ != nullptr) {
        download_->Cancel();
        download_.reset();
    }
    SetDownloading(false);
}

void UpdateVersionDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is kept from the base class, whose handling would reject the dialog even during a
    // download or for a forced release.
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Closing would leave the download running unseen, and a forced release
    // offers no way past it.
    if (downloading_) {
        onCancel();
    } else if (!release_.forced) {
        reject();
    }
    event->accept();
}

// Called only after a matching digest. The file name is derived from the address by the same call
// as in the constructor, so it names the file that was checked.
void UpdateVersionDialog::RunInstaller() {
    // Without a hand-over nothing would open the package once the program has
    // gone: the user is told where it lies, and the editor stays.
    if (!InstallerCheck::StartInstaller(DataPaths::AppUpdateDir(), InstallerCheck::FileName(release_.url))) {
        Refuse(CannotOpenText(QDir::toNativeSeparators(installer_path_)));
        return;
    }
    // Reached only once the hand-over has succeeded; with no quit hook set, the program keeps
    // running.
    if (const auto& quit = DialogSeams::Get().quit_application) {
        quit();
    }
}

}  // namespace quorvel
