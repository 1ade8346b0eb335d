#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "models/database/user_work_info.h"
#include "models/network/network_provider.h"
#include "models/network/network_records.h"
#include "models/provider/model_provider_interface.h"
#include "models/provider/provider_type.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/resource/template_work_info.h"
#include "util/singleton.h"

namespace quorvel {

class LocalProvider;

// The provider registry and request bus. Requesters emit a request signal here,
// the serving provider has connected it to a slot on its own thread, and replies
// come back as signals of this object. Also the entry for typed settings reads,
// which fall back to the given default when no settings provider exists.
class ModelProvider : public QObject {
    Q_OBJECT
public:
    using Factory = ModelProviderInterface* (*)();

    ModelProvider();

    // Creates the provider of `type` (with a thread of its own when asked) and
    // keeps it under its type. Unknown types create nothing.
    void CreateProvider(int type, bool own_thread);
    void CreateRenderingProvider() { CreateProvider(kRenderingProvider, true); }
    void CreateNetworkProvider() { CreateProvider(kNetworkProvider, true); }
    void CreateLocalProvider() { CreateProvider(kLocalProvider, false); }
    void CreateBaseProviders();

    // Replaces the class made for a provider type; used where a stand-in serves in
    // place of the real provider.
    static void SetFactory(int type, Factory factory);

    // The provider stored under `type`, or null. Valid until the next release.
    ModelProviderInterface* Provider(int type) const;

    bool GetBoolSetting(const QByteArray& group, const QByteArray& key, bool default_value) const;
    int GetIntSetting(const QByteArray& group, const QByteArray& key, int default_value) const;
    double GetDoubleSetting(const QByteArray& group, const QByteArray& key, double default_value) const;
    QString GetStringSetting(const QByteArray& group, const QByteArray& key, const QString& default_value) const;
    QStringList GetStringListSetting(const QByteArray& group, const QByteArray& key) const;
    QByteArray GetWindowGeometry(const QByteArray& default_value) const;
    QVariant GetProjectSingerList(const QByteArray& group, const QVariant& default_value) const;
    void SetSetting(const QByteArray& group, const QByteArray& key, const QVariant& value);

public slots:
    void SlRelease();

signals:
    // Life cycle.
    void SnRelease();
    void SnNetworkInitSuccess();
    void SnGrpcInitSuccess();

    // Rendering.
    void SnReqRenderingByWorkRendering(quorvel::WorkRenderingRequestEvent event);
    void SnRepRenderingByWorkRendering(quorvel::WorkRenderingResponseEvent event);

    // Work database.
    void SnReqGetUserWorkInfoListByDB();
    void SnReqInsertWorkInfoByDB(int work_temp_id, std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);
    void SnReqInsertWorkInfoListByDB(QList<std::shared_ptr<quorvel::UserWorkInfo>> work_info_list);
    void SnReqUpdateUserWorkInfoByDB(std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);
    void SnReqUpdateUserWorkInfoPathByDB(int work_info_id, QString new_path);
    void SnReqUpdateUserWorkInfoSingersByDB(int work_info_id, QStringList singers);
    void SnReqUpdateUserWorkInfoModifyTimeByDB(int work_info_id, QDateTime time);
    void SnReqDeleteUserWorkInfoListByDB(QList<int> work_info_ids);
    void SnRepGetUserWorksSuccessByDB(QList<std::shared_ptr<quorvel::UserWorkInfo>> work_info_list);
    void SnRepInsertWorkInfoFailByDb(int work_temp_id, std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);
    void SnRepInsertWorkInfoSuccessByDb(int new_id, int work_temp_id,
                                        std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);

    // Online-services requests.
    void SnReqRefreshUserInfoWithCorvaneTokenByNet(bool is_force_refresh, bool is_user_request);
    void SnReqChatGetReplyByNet(QString chat_font_id, quorvel::ChatRequestInfo info);
    void SnReqChatLikeByNet(std::shared_ptr<quorvel::ChatInfo> info, bool is_like);
    void SnReqCorvaneLoginAnonymousByNet();
    void SnReqCorvaneGetQRCodeByNet(QString temp_access_token);
    void SnReqCorvaneQueryQRResultByNet(QString temp_access_token, QString uni_key);
    void SnReqInternalRenderingServerByNet();
    void SnReqUploadFileByNet(QString url, QString file_path, quorvel::NetworkProvider::UPLOAD_TYPE type,
                              QString hash_id);
    // `expected_size`: the file's size where the caller was told it (the download
    // may not be larger); 0 leaves the bound to the type's default.
    // `vouched_md5`: the file's MD5 where the caller knows it; a file at `path`
    // with it is taken as the download, and a body without it fails. Empty: the
    // whole body is fetched.
    void SnReqDownloadFileByNet(QString url, QString path, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                QString hash_id, qint64 expected_size = 0, QString vouched_md5 = QString());
    void SnReqCheckUpdateVersionByNet();
    void SnReqMaterialData(QString type);
    void SnReqCheckTaskStatus(QString hash, bool is_first, QString task, QString format);
    void SnReqGetAiTagInfo();
    void SnReqSubmitAiTagInfo(QString id, bool is_show, QString content, bool is_export_audio);

    // Online-services replies.
    void SnRepRefreshUserInfoWithCorvaneTokenFailByNet(bool is_user_request, QString err_msg);
    void SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet(bool is_user_request);
    void SnRepChatGetReplyFailByNet(QString err_msg);
    void SnRepChatLikeReplyFailByNet(QString err_msg);
    void SnRepChatLikeReplySuccessByNet(std::shared_ptr<quorvel::ChatInfo> info);
    void SnRepChatGetReplySuccessByNet(std::shared_ptr<quorvel::ChatInfo> info);
    void SnRepRefreshCorvaneQRFail(QString err_msg);
    void SnRepCorvaneLoginAnonymousSuccessByNet(QString access_token);
    void SnRepCorvaneGetQRCodeSuccessByNet(QString url_str, QString query_uni_key);
    void SnRepCorvaneQueryQRResultSuccessByNet(QString tips, int stat_code);
    void SnRepInternalRenderingServerSuccessByNet(QList<std::shared_ptr<quorvel::DebugServerInfo>> list);
    void SnRepInternalRenderingServerFailByNet(QString error);
    void SnRepUploadFileFailByNet(QString error, QString hash_id);
    void SnRepUploadFileSuccessByNet(QString result, QString hash_id);
    void SnRepUploadProgressChangedByNet(qlonglong bytes_sent, qlonglong total_len, QString hash_id);
    void SnRepCheckUpdateVersionFailByNet(QString err_msg);
    void SnRepCheckUpdateVersionSuccessByNet(std::shared_ptr<quorvel::AppUpdateInfo> update_info);
    void SnRepDownloadStart(QString url, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id,
                            std::shared_ptr<quorvel::DownloadHandle> handle);
    void SnRepDownloadProgressChangedByNet(QString url, qlonglong progress, qlonglong total_len,
                                           quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void SnRepDownloadFailByNet(QString url, QString err_msg, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                QString hash_id);
    void SnRepDownloadSuccessByNet(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                   QString hash_id);
    void SnRepMaterialDataFailByNet(QString err_msg);
    // By const reference: a queued signal cannot carry a non-const one.
    void SnRepMaterialDataSuccessByNet(const QList<std::shared_ptr<quorvel::MaterialData>>& data);
    void SnRepCheckTaskStatusFailByNet(QString hash, QString err_msg);
    void SnRepTaskStartUpload(QString hash);
    void SnRepTaskNeedCheckStatus(QString hash);
    void SnRepTaskServerSuccess(QString hash, QString file_url, bool is_bgm = false);
    void SnRepTaskCountLimit(QString hash);
    void SnRepGetAiTagInfoFailByNet(QString err_msg);
    void SnRepGetAiTagInfoSuccessByNet(QString id, QString result);
    void SnRepSubmitAiTagInfoFailByNet(QString err_msg, bool is_export_audio);
    void SnRepSubmitAiTagInfoSuccessByNet(QString result, bool is_export_audio);

    // Resources.
    void SnReqLoadTemplateWorksByResource();
    void SnRepLoadTemplateWorksSuccessByResource(QList<std::shared_ptr<quorvel::TemplateWorkInfo>> works);

private:
    // Runs `read` on the settings provider under the map's read lock, so a release
    // on the GUI thread cannot pull the provider away mid-read.
    template <typename Result, typename Read>
    Result WithSettings(Result fallback, Read read) const;

    static void RegisterBusTypes();

    mutable QReadWriteLock map_lock_;
    QMap<int, ModelProviderInterface*> providers_;
};

// The process's request bus and settings entry.
inline ModelProvider* Bus() { return Singleton<ModelProvider>::Instance(); }

}  // namespace quorvel
