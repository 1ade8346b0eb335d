#include "models/network/network_provider.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QUuid>

#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

// The online calls are not wired to a service yet; every request gets this answer.
const char kUnavailable[] = "网络服务暂不可用，请稍后重试";

QString Unavailable() {
    return QString::fromUtf8(kUnavailable);
}

QMutex& TraceIdMutex() {
    static QMutex mutex;
    return mutex;
}

QString& TraceIdValue() {
    static QString value;
    return value;
}

ModelProvider* Bus() {
    return Singleton<ModelProvider>::Instance();
}

}  // namespace

NetworkProvider::NetworkProvider() = default;

NetworkProvider::~NetworkProvider() {
    delete http_client_;
}

QString NetworkProvider::TraceId() {
    QMutexLocker guard(&TraceIdMutex());
    return TraceIdValue();
}

void NetworkProvider::SlThreadInit() {
    ModelProvider* bus = Bus();
    connect(bus, &ModelProvider::SnReqRefreshUserInfoWithCorvaneTokenByNet, this,
            &NetworkProvider::SlRefreshUserInfoWithCorvaneTokenByNet);
    connect(bus, &ModelProvider::SnReqChatGetReplyByNet, this, &NetworkProvider::SlReqChatGetReply);
    connect(bus, &ModelProvider::SnReqChatLikeByNet, this, &NetworkProvider::SlReqChatClickLike);
    connect(bus, &ModelProvider::SnReqUploadFileByNet, this, &NetworkProvider::SlUploadFile);
    connect(bus, &ModelProvider::SnReqCheckUpdateVersionByNet, this, &NetworkProvider::SlCheckUpdateVersion);
    connect(bus, &ModelProvider::SnReqDownloadFileByNet, this, &NetworkProvider::SlDownloadFile);
    connect(bus, &ModelProvider::SnReqCorvaneLoginAnonymousByNet, this, &NetworkProvider::SlReqCorvaneLoginAnonymous);
    connect(bus, &ModelProvider::SnReqCorvaneGetQRCodeByNet, this, &NetworkProvider::SlReqCorvaneGetQRCode);
    connect(bus, &ModelProvider::SnReqCorvaneQueryQRResultByNet, this, &NetworkProvider::SlReqCorvaneQueryQRResult);
    connect(bus, &ModelProvider::SnReqInternalRenderingServerByNet, this,
            &NetworkProvider::SlReqInternalRenderingServer);
    connect(bus, &ModelProvider::SnReqMaterialData, this, &NetworkProvider::SlReqMaterialData);
    connect(bus, &ModelProvider::SnReqCheckTaskStatus, this, &NetworkProvider::SlReqCheckTaskStatus);
    connect(bus, &ModelProvider::SnReqGetAiTagInfo, this, &NetworkProvider::SlGetAiTagInfo);
    connect(bus, &ModelProvider::SnReqSubmitAiTagInfo, this, &NetworkProvider::SlReqSubmitAiInfo);

    http_client_ = new QNetworkAccessManager();
    {
        QMutexLocker guard(&TraceIdMutex());
        TraceIdValue() = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    emit bus->SnNetworkInitSuccess();
}

void NetworkProvider::SlRefreshUserInfoWithCorvaneTokenByNet(bool, bool is_user_request) {
    emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request, Unavailable());
}

void NetworkProvider::SlRefreshAFTokenByNet(bool, bool is_user_request) {
    emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request, Unavailable());
}

void NetworkProvider::SlReqChatGetReply(QString, ChatRequestInfo) {
    emit Bus()->SnRepChatGetReplyFailByNet(Unavailable());
}

void NetworkProvider::SlReqChatClickLike(std::shared_ptr<ChatInfo>, bool) {
    // Accepted and ignored: a like has no call behind it.
}

void NetworkProvider::SlReqCorvaneLoginAnonymous() {
    emit Bus()->SnRepRefreshCorvaneQRFail(Unavailable());
}

void NetworkProvider::SlReqCorvaneGetQRCode(QString) {
    emit Bus()->SnRepRefreshCorvaneQRFail(Unavailable());
}

void NetworkProvider::SlReqCorvaneQueryQRResult(QString, QString) {
    // The poll runs again on its own; a failed poll answers nothing.
}

void NetworkProvider::SlReqInternalRenderingServer() {
    emit Bus()->SnRepInternalRenderingServerFailByNet(Unavailable());
}

void NetworkProvider::SlUploadFile(QString, QString, UPLOAD_TYPE, QString hash_id) {
    emit Bus()->SnRepUploadFileFailByNet(Unavailable(), hash_id);
}

void NetworkProvider::SlDownloadFile(QString url, QString, DOWNLOAD_TYPE type, QString hash_id) {
    emit Bus()->SnRepDownloadFailByNet(url, QStringLiteral("下载失败，请稍后重试"), type, hash_id);
}

void NetworkProvider::SlReqMaterialData(QString) {
    emit Bus()->SnRepMaterialDataFailByNet(Unavailable());
}

void NetworkProvider::SlReqCheckTaskStatus(QString hash, bool, QString, QString) {
    emit Bus()->SnRepCheckTaskStatusFailByNet(hash, Unavailable());
}

void NetworkProvider::SlGetAiTagInfo() {
    emit Bus()->SnRepGetAiTagInfoFailByNet(Unavailable());
}

void NetworkProvider::SlReqSubmitAiInfo(QString, bool, QString, bool is_export_audio) {
    emit Bus()->SnRepSubmitAiTagInfoFailByNet(Unavailable(), is_export_audio);
}

void NetworkProvider::SlCheckUpdateVersion() {
    emit Bus()->SnRepCheckUpdateVersionFailByNet(Unavailable());
}

}  // namespace quorvel
