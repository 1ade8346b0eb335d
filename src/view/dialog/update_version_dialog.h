#pragma once

#include <QDialog>

#include <memory>

#include "models/network/app_update_info.h"
#include "models/network/network_provider.h"

namespace quorvel {

class DownloadHandle;
class Ui_UpdateVersionDialog;

// "版本更新": offers a newer release. "立即更新" downloads the installer into the
// update folder with a progress bar, checks its digests off the GUI thread and
// hands it to the desktop once the program has quit; "忽略" stores the build so
// it is not offered again. A forced release hides "忽略" and the close button.
// Escape presses the cancelling button shown: "取消" while downloading, the
// close button otherwise, none for a forced release.
// Frameless, deleted when closed.
class UpdateVersionDialog : public QDialog {
    Q_OBJECT
public:
    // One megabyte as the progress text counts it.
    static constexpr double kBytesPerMb = 1024000.0;

    UpdateVersionDialog(const AppVersionInfo& release, QWidget* parent = nullptr);
    ~UpdateVersionDialog() override;

    void SetDownloading(bool downloading);
    bool IsDownloading() const { return downloading_; }

public slots:
    void onIgnore();
    void onPost();
    void onCancel();
    void SlDownloadStart(QString url, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id,
                         std::shared_ptr<quorvel::DownloadHandle> response);
    void SlDownloadProgressChanged(QString url, qlonglong progress, qlonglong total_len,
                                   quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void SlDownloadFail(QString url, QString err_msg, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void SlDownloadSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A notice of this dialog's download: the installer type and its address.
    bool IsOurs(const QString& url, NetworkProvider::DOWNLOAD_TYPE type) const;
    void FillLabels();
    void RunInstaller();
    void VerifyThen(const QString& path, bool downloaded);
    void Refuse(const QString& text);

    std::unique_ptr<Ui_UpdateVersionDialog> ui_;
    AppVersionInfo release_;
    std::shared_ptr<DownloadHandle> download_;
    // The installer's path in the update folder; empty when the address names no
    // plain file.
    QString installer_path_;
    bool downloading_ = false;
    bool verifying_ = false;
};

}  // namespace quorvel
