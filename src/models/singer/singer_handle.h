#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "models/network/network_provider.h"

namespace quorvel {

class AISinger;

// Fills the singer registry from the "singers" array of the account reply, keeps
// the local copies of the singers' pictures up to date and tells the views when a
// picture is ready. Lives on the GUI thread (Singleton<SingerHandle>); the loading
// runs on the thread that handles the account reply.
class SingerHandle : public QObject {
    Q_OBJECT
public:
    SingerHandle();

    void LoadSingerByUserJsonData(const QJsonArray& singers);
    // Whether an account reply has brought its singer list yet.
    bool singers_loaded() const { return singers_loaded_.load(); }

signals:
    // After each singer list has been loaded into the registry.
    void SnSingersLoaded();
    void SnPreparedSingerAvatarSuccess(QString singer_id);
    void SnPreparedSingerTrackBgSuccess(QString singer_id);
    void SnPreparedChatterAvatarSuccess(QString chatter_id);
    void SnPreparedSingerTrackOriginalSuccess(QString singer_id);

public slots:
    void SlDownloadSingerAvatarFail(QString url, QString err_msg, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                    QString hash_id);
    void SlDownloadSingerAvatarSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                       QString hash_id);

private:
    // Asks for the picture unless a copy whose content hashes to `image_id` is
    // there; a damaged copy is removed first.
    static void RequestCheckedImage(const QString& url, const QString& path, const QString& image_id,
                                    NetworkProvider::DOWNLOAD_TYPE type, const QString& singer_id);
    static void RequestDownload(const QString& url, const QString& path, NetworkProvider::DOWNLOAD_TYPE type,
                                const QString& tag);
    static void PrepareImages(const AISinger& singer);

    std::atomic<bool> singers_loaded_{false};
};

}  // namespace quorvel
