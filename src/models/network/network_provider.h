#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

#include "models/network/network_records.h"
#include "models/provider/model_provider_interface.h"

namespace quorvel {

class HttpClient;
enum class ExistingFile;

// Provider type 1, on its own thread. Its thread start binds the fourteen online
// requests, creates the HTTP client, sets the run's trace id and reports ready.
// Each slot builds one request, hands it to the client with its two handlers and
// returns; the handler that runs logs one "[NET]" line and emits the replies.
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
        kDownloadSingerSample = 14,
    };
    Q_ENUM(DOWNLOAD_TYPE)

    NetworkProvider();
    ~NetworkProvider() override;

    // The run's trace id, set once by the thread start.
    static QString TraceId();

    void SlCheckUpdateVersion();

    // The headers every product-API request carries, built afresh each time so a
    // token stored a moment ago goes out at once.
    static QVariantMap CommonHeaders();

    // Signed open-API parameters: appId, signType, timestamp, then bizContent and
    // accessToken when given, device, and last the signature as `sign`.
    static QVariantMap BuildOpenApiParams(const QString& biz_content, const QString& access_token);
    static QVariantMap BuildOpenApiParamsWithStoredToken(const QString& biz_content);
    static QString OpenApiSignature(const QVariantMap& params);
    static QString JoinParams(const QVariantMap& params);
    static QString MapToJsonText(const QVariantMap& map);
    static QString OpenApiDeviceJson();

    // The largest file a download of the type may bring when the caller knows no size.
    static qint64 DefaultDownloadLimit(DOWNLOAD_TYPE type);
    // Whether a download of the type may replace a file at its path; the success
    // reply then names the file it ended at.
    static ExistingFile ExistingFileRule(DOWNLOAD_TYPE type);

    // The login usage event, sent after every product login.
    void ReportDauByNet(bool is_user_request);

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
    void SlDownloadFile(QString url, QString path, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id,
                        qint64 expected_size = 0, QString vouched_md5 = QString());
    void SlReqMaterialData(QString type);
    void SlReqCheckTaskStatus(QString hash, bool is_first, QString task, QString format);
    void SlGetAiTagInfo();
    void SlReqSubmitAiInfo(QString id, bool is_show, QString content, bool is_export_audio);

private:
    // The music-service token refresh, then the product login.
    void RefreshAFAccountByCorvaneTokenByNet(bool is_user_request);
    void LoginAFByCorvaneToken(bool is_user_request);
    // The failure end of both product-account calls: the login is cleared, and a
    // 403 also raises the black-list event.
    void FailProductAccount(bool is_user_request, int status);

    HttpClient* http_client_ = nullptr;
};

}  // namespace quorvel
