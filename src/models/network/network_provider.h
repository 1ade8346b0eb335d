#pragma once

#include <QString>

#include <memory>

#include "models/network/network_records.h"
#include "models/provider/model_provider_interface.h"

class QNetworkAccessManager;

namespace quorvel {

// Provider type 1, on its own thread. Its thread start binds the fourteen online
// requests, creates the HTTP client, sets the run's trace id and reports ready.
// The calls themselves are not made yet: each request is answered with its
// failure reply, so callers see a clean "service unavailable".
class NetworkProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    enum UPLOAD_TYPE {
        kUploadCrashDump = 0,
        kUploadWav2Midi = 1,
        kUploadWavSplit = 2,
    };
    Q_ENUM(UPLOAD_TYPE)

    enum DOWNLOAD_TYPE {
        kDownloadUserAvatar = 0,
        kDownloadSingerAvatar = 1,
        kDownloadSingerBackground = 2,
        kDownloadSingerHalfLength = 3,
        kDownloadUnused = 4,
        kDownloadInstaller = 5,
        kDownloadEventPicture = 6,
        kDownloadMaterialAudio = 7,
        kDownloadRhythmPattern = 8,
        kDownloadWav2MidiResult = 9,
        kDownloadSplitAccompaniment = 10,
        kDownloadSplitVocals = 11,
        kDownloadEventProject = 12,
        kDownloadAiTagAudio = 13,
    };
    Q_ENUM(DOWNLOAD_TYPE)

    NetworkProvider();
    ~NetworkProvider() override;

    // The run's trace id, set once by the thread start.
    static QString TraceId();

    void SlCheckUpdateVersion();

public slots:
    void SlThreadInit() override;
    void SlRefreshUserInfoWithCorvaneTokenByNet(bool is_force_refresh, bool is_user_request);
    void SlRefreshAFTokenByNet(bool is_force_refresh, bool is_user_request);
    void SlReqChatGetReply(QString chat_font_id, quorvel::ChatRequestInfo info);
    void SlReqChatClickLike(std::shared_ptr<quorvel::ChatInfo> chat_info, bool is_like);
    void SlReqCorvaneLoginAnonymous();
    void SlReqCorvaneGetQRCode(QString temp_access_token);
    void SlReqCorvaneQueryQRResult(QString temp_access_token, QString uni_key);
    void SlReqInternalRenderingServer();
    void SlUploadFile(QString url, QString file_path, quorvel::NetworkProvider::UPLOAD_TYPE type, QString hash_id);
    void SlDownloadFile(QString url, QString path, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void SlReqMaterialData(QString type);
    void SlReqCheckTaskStatus(QString hash, bool is_first, QString task, QString format);
    void SlGetAiTagInfo();
    void SlReqSubmitAiInfo(QString id, bool is_show, QString content, bool is_export_audio);

private:
    QNetworkAccessManager* http_client_ = nullptr;
};

}  // namespace quorvel
