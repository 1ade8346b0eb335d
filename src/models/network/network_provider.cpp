/*
 * Turns request signals of the shared bus into HTTP calls and sends the outcomes back as reply
 * signals on the same bus. SlThreadInit connects the slots and creates the HTTP client, so it has
 * to run before a slot can send anything. For an API call, a slot builds an HttpRequest, attaches
 * handlers that log and parse the reply, and hands it to the client; the handlers run after the
 * slot has returned, so they capture copies. The product login is a chain: an optional token
 * refresh, the union login, then a usage report. Login state is shared through the UserAccount
 * singleton, and the trace id sits behind a mutex.
 */
#include "models/network/network_provider.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include "models/account/user_account.h"
#include "models/log/log_center.h"
#include "models/log/log_line.h"
#include "models/log/mask_secret.h"
#include "models/network/bean_convert_utils.h"
#include "models/network/chat_info.h"
#include "models/network/http/http_client.h"
#include "models/network/http/http_limits.h"
#include "models/network/network_urls.h"
#include "models/provider/model_provider.h"
#include "models/server/server_env_provider.h"
#include "models/service/home_module_service.h"
#include "util/app_identity.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

// Used by AccountGet and the usage report, which give up after 5 seconds instead of the default
// 30.
constexpr int kAccountTimeoutMs = 5000;
// A chat reply that has not come by then fails, so the panel does not wait for ever.
constexpr int kChatTimeoutMs = 30000;
// The one status for which FailProductAccount raises the blacklist event instead of giving the
// person a message.
constexpr int kForbidden = 403;
// Start value of the QR status, and so the one reported when the reply parser leaves the variable
// untouched.
constexpr int kQrUnknownStatus = 800;

const char kAnonymousLoginPath[] = "/openapi/music/basic/oauth2/login/anonymous";
const char kQrKeyPath[] = "/openapi/music/basic/user/oauth2/qrcodekey/get/v2";
const char kQrResultPath[] = "/openapi/music/basic/oauth2/device/login/qrcode/get";
const char kUsageReportPath[] = "/api/v1/quorvel/bilog";

// A function-local static is built on first use, and C++ makes that thread-safe, so neither the
// mutex nor the value below depends on the order in which source files initialise their globals.
QMutex& TraceIdMutex() {
    static QMutex mutex;
    return mutex;
}

// Hands out a bare reference, so the caller must hold TraceIdMutex for as long as it uses it.
// TraceId and SlThreadInit both do.
QString& TraceIdValue() {
    static QString value;
    return value;
}

UserAccount* Account() {
    return Singleton<UserAccount>::Instance();
}

ServerEnvProvider* Servers() {
    return Singleton<ServerEnvProvider>::Instance();
}

void NetLog(const QString& text) {
    Singleton<LogCenter>::Instance()->AppendLog(text);
}

// "[NET] GET <url>", the head of every line of one call.
QString Head(const char* method, const QString& url) {
    return QStringLiteral("[NET] ") + QLatin1String(method) + QLatin1Char(' ') + url;
}

QString Body(const HttpResult& result) {
    return QString::fromUtf8(result.body);
}

// Keeps one reply from flooding the log: a body of 5000 characters is cut to its first 1000, a
// shorter one is returned whole.
QString FirstCharacters(const QString& body) {
    return body.left(1000);
}

// "→ FAILED: code=<status> <error>", the failure line of calls that read the status.
QString FailedWithCode(const QString& head, const HttpResult& result) {
    return head + QStringLiteral(" → FAILED: code=") + QString::number(result.status) + QLatin1Char(' ') +
           result.error;
}

// The one way a failed call's text reaches the person: the words given, which
// say what failed. The transfer's own text names the address and the server's
// answer; it goes to the log after the call's failure line, never into a reply
// signal.
QString FailureWords(const QString& failed_line, const HttpResult& result, const QString& words) {
    // The error text is appended with nothing in between, so failed_line must already end in its
    // separator, as Failed does with "→ FAILED: ".
    NetLog(failed_line + result.error);
    return words;
}

QString Failed(const QString& head) { return head + QStringLiteral(" → FAILED: "); }

// How the anonymous login and the QR key fail: by the network, or by a reply
// that is not a success.
HttpRequest::Handler QrNetworkFailure(const QString& head) {
    // The handler owns its copy of head, because it runs long after the slot that asked for it has
    // returned.
    return [head](const HttpResult& result) {
        emit Bus()->SnRepRefreshCorvaneQRFail(FailureWords(Failed(head), result, QStringLiteral("获取失败，请检查您的网络")));
    };
}

// The reply goes to a toast: only its start, and its length to the log.
void QrReplyFailure(const QString& body) {
    NetLog(QStringLiteral("[NET] unexpected reply len=") + QString::number(body.size()));
    // Masking works on the whole body and the excerpt is taken from the result. Turned round, the
    // cut could fall inside a token and leave a piece that the masking has to recognise on its
    // own.
    emit Bus()->SnRepRefreshCorvaneQRFail(QStringLiteral("获取失败，请稍后重试: ") + ReplyExcerpt(MaskTokenValues(body)));
}

// The common start of the short GET calls. The headers are read from the account now, so the
// request keeps the token held at this moment even if a login replaces it before the reply comes.
// Callers add only their handlers.
HttpRequest AccountGet(const QString& url) {
    HttpRequest request(HttpRequest::Method::kGet, url);
    request.SetHeaders(NetworkProvider::CommonHeaders()).SetTimeout(kAccountTimeoutMs);
    return request;
}

}  // namespace

NetworkProvider::NetworkProvider() = default;

NetworkProvider::~NetworkProvider() {
    // A deleted client calls no more handlers. That matters because the login handlers capture
    // this, and a late reply would otherwise reach a destroyed provider.
    delete http_client_;
}

QString NetworkProvider::TraceId() {
    // The return value is copied before the guard is released, so the caller gets a string of its
    // own. It is empty until SlThreadInit has set an id.
    QMutexLocker guard(&TraceIdMutex());
    return TraceIdValue();
}

QVariantMap NetworkProvider::CommonHeaders() {
    // Built anew for each request, so a token that changes in the account shows up from the next
    // call on. Callers get their own map and may add entries without touching other requests.
    return {
        {QStringLiteral("PartnerId"), QStringLiteral("123")},
        {QStringLiteral("TraceId"), TraceId()},
        {QStringLiteral("authorization"), QStringLiteral("Bearer ") + Account()->refresh_token()},
        {QStringLiteral("platform-with-version"), QSysInfo::prettyProductName()},
        {QStringLiteral("architecture-abi"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("application-version-code"), app_identity::kVersionCode},
        {QStringLiteral("application-version-name"), QCoreApplication::applicationVersion()},
    };
}

void NetworkProvider::SlThreadInit() {
    // Has to run on the provider's own thread: the client is a QObject, belongs to the thread that
    // creates it, and runs its handlers there. Creating it from another thread would move the
    // handlers away from the slots.
    ModelProvider* bus = Bus();
    // These connections use the default type: a signal emitted on another thread is queued to this
    // object's thread, while one emitted on the same thread calls the slot directly. For the
    // queued case the argument types must be known to Qt's meta-type system.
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

    // The slots use this pointer without a check. A request queued from another thread waits for
    // the event loop, so it is handled after this function has returned and finds the client in
    // place.
    http_client_ = new HttpClient();
    {
        // The inner block ends the lock before the signal below. A receiver called directly may
        // ask for TraceId, and a QMutex is not recursive, so a lock still held here would block
        // the thread on itself.
        QMutexLocker guard(&TraceIdMutex());
        TraceIdValue() = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // Comes last, because a receiver may send its first request straight away and needs both the
    // client and the trace id.
    emit bus->SnNetworkInitSuccess();
}

// ---- Product account: login and refresh ----

void NetworkProvider::SlRefreshUserInfoWithCorvaneTokenByNet(bool is_force_refresh, bool is_user_request) {
    UserAccount* account = Account();
    // Checked before the force flag, so even a forced refresh ends here, without a network call,
    // when the account reports its access token as not valid.
    if (!account->IsAccessTokenValid()) {
        emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request,
                                                                   QStringLiteral("登录失败，请稍后重试～"));
        // Reads the token and its expiry date from the account, so it has to stand before
        // ClearLoginTokens.
        QV_DEBUG(LOG_CAT_NETWORK) << "登录失败 token失效: " << MaskSecret(account->corvane_refresh_token())
                                  << " time: " << account->refresh_token_expire_date();
        account->ClearLoginTokens();
        return;
    }
    // The shortcut needs all three values. With both tokens present but an empty union id, for
    // example, the network path is taken, and the same goes for any forced refresh.
    if (!is_force_refresh && !account->access_token().isEmpty() && !account->refresh_token().isEmpty() &&
        !account->union_id().isEmpty()) {
        emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet(is_user_request);
        return;
    }
    // Raised before the first call of the chain and lowered in the success handler of
    // LoginAFByCorvaneToken, so it spans the optional refresh as well as the login.
    account->set_is_refreshing(true);
    RefreshAFAccountByCorvaneTokenByNet(is_user_request);
}

// Chooses how the chain starts. A login the person asked for, or one without a refresh token, goes
// straight to the union login; an automatic one renews the token first. Each way leads into
// LoginAFByCorvaneToken, which sends the reply signal, so nothing is emitted here.
void NetworkProvider::RefreshAFAccountByCorvaneTokenByNet(bool is_user_request) {
    const QString refresh_token = Account()->corvane_refresh_token();
    if (is_user_request || refresh_token.isEmpty()) {
        LoginAFByCorvaneToken(is_user_request);
        return;
    }
    // The refresh token is part of the path, so the log head is made from RedactUrl's result,
    // while the request below is built with the full address.
    const QString head = Head("GET", RedactUrl(ProductApiUrl(QStringLiteral("/union/refresh/")) + refresh_token));
    NetLog(head + QStringLiteral(" → START"));
    HttpRequest request = AccountGet(ProductApiUrl(QStringLiteral("/union/refresh/")) + refresh_token);
    request
        .OnSuccess([this, head, is_user_request](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + RedactedLength(body));
            // Has to come before the login call, which reads the access token from the account
            // while it builds its address. No outcome is reported at this point; the login that
            // follows decides it.
            Account()->ParseCorvaneLoginReply(body);
            LoginAFByCorvaneToken(is_user_request);
        })
        .OnFailure([this, head, is_user_request](const HttpResult&) {
            NetLog(head + QStringLiteral(" → FAILED, fallback to login"));
            // A failed refresh does not end the attempt: the login is tried with the access token
            // the account still holds, and its result is the one the person sees.
            LoginAFByCorvaneToken(is_user_request);
        });
    http_client_->Execute(request);
}

// Last link of the chain. Each path through its two handlers sends one success or one failure
// signal: a readable reply gives success, an unreadable one a data error, and a failed call goes
// through FailProductAccount.
void NetworkProvider::LoginAFByCorvaneToken(bool is_user_request) {
    const QString url = UnionLoginUrl() + Account()->corvane_access_token();
    const QString head = Head("GET", RedactUrl(url));
    NetLog(head + QStringLiteral(" → START"));
    HttpRequest request = AccountGet(url);
    request
        .OnSuccess([this, head, is_user_request](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + RedactedLength(body));
            UserAccount* account = Account();
            account->set_is_refreshing(false);
            // A successful HTTP call is not yet a login. When the account cannot use the reply,
            // the tokens are cleared below and the failure signal goes out, so that no
            // half-finished login stays behind.
            if (account->ParseUserInfoReply(body)) {
                emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet(is_user_request);
                // The report reads the union id from the account, so it can only be made after the
                // reply has been parsed.
                ReportDauByNet(is_user_request);
                return;
            }
            QV_DEBUG(LOG_CAT_NETWORK) << "==========获取AF结果失败：" << RedactedLength(body);
            account->ClearLoginTokens();
            emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request,
                                                                       QStringLiteral("数据解析错误， 请稍后重试~"));
        })
        .OnFailure([this, head, is_user_request](const HttpResult& result) {
            NetLog(FailedWithCode(head, result));
            QV_DEBUG(LOG_CAT_NETWORK) << "==========获取AF结果失败：" << result.status << "，" << result.error;
            FailProductAccount(is_user_request, result.status);
        });
    http_client_->Execute(request);
}

void NetworkProvider::SlRefreshAFTokenByNet(bool, bool is_user_request) {
    UserAccount* account = Account();
    account->set_is_refreshing(true);
    // Without this token no request is made: the tokens are cleared and the failure signal is sent
    // at once, from inside the slot, so the receiver does not have to wait for a network reply.
    if (account->corvane_refresh_token().isEmpty()) {
        account->ClearLoginTokens();
        emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request,
                                                                   QStringLiteral("登录失败，请稍后重试～"));
        return;
    }
    // This address carries no token, as the account is named by the authorization header, so the
    // head can be logged without RedactUrl.
    const QString head = Head("GET", ProductApiUrl(QStringLiteral("/account/refresh")));
    HttpRequest request = AccountGet(ProductApiUrl(QStringLiteral("/account/refresh")));
    request
        .OnSuccess([head, is_user_request](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + RedactedLength(body));
            Account()->set_is_refreshing(false);
            // Differs from the union login in two ways: success sends no usage report, and an
            // unreadable reply leads to the failure signal without this handler clearing the
            // tokens.
            if (Account()->ParseUserInfoReply(body)) {
                emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet(is_user_request);
            } else {
                emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(
                    is_user_request, QStringLiteral("数据解析错误， 请稍后重试~"));
            }
        })
        .OnFailure([this, head, is_user_request](const HttpResult& result) {
            NetLog(FailedWithCode(head, result));
            QV_WARNING(LOG_CAT_NETWORK) << "==========获取AF结果失败：" << result.status << "，" << result.error;
            FailProductAccount(is_user_request, result.status);
        });
    http_client_->Execute(request);
}

// The shared end of a failed account call. Whatever the cause, the stored login is dropped first.
// A status of 403 then raises the blacklist event; any other value, including the 0 of a time-out,
// asks the person to log in again.
void NetworkProvider::FailProductAccount(bool is_user_request, int status) {
    Account()->ClearLoginTokens();
    if (status == kForbidden) {
        // The failure signal is sent here too, so whoever waits for the refresh gets an answer.
        // Its text is empty because the blacklist event that follows tells the person what
        // happened.
        emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request, QString());
        emit Singleton<HomeModuleService>::Instance()->SnUserEventAtBlackListByHomeService();
        return;
    }
    emit Bus()->SnRepRefreshUserInfoWithCorvaneTokenFailByNet(is_user_request,
                                                               QStringLiteral("登录失败，请重新登录～"));
}

// ---- Usage report ----

void NetworkProvider::ReportDauByNet(bool is_user_request) {
    const QJsonObject event{
        {QStringLiteral("action"), QStringLiteral("login")},
        {QStringLiteral("timestamp"), QDateTime::currentSecsSinceEpoch()},
        {QStringLiteral("loginType"), is_user_request ? QStringLiteral("scan") : QStringLiteral("auto")},
        {QStringLiteral("platform"), QSysInfo::prettyProductName()},
        {QStringLiteral("osVersion"), QSysInfo::productVersion()},
        {QStringLiteral("appVersion"), QCoreApplication::applicationVersion()},
        {QStringLiteral("appVersionCode"), app_identity::kVersionCode},
        {QStringLiteral("arch"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("traceId"), TraceId()},
    };
    // The event goes in as compact JSON text, not as a nested object. The value of "bilog" is
    // therefore a string, and its inner quotes are escaped when the body itself is turned into
    // JSON.
    const QJsonObject body{
        {QStringLiteral("userIdType"), QStringLiteral("UnionId")},
        {QStringLiteral("userId"), Account()->union_id()},
        {QStringLiteral("bilog"), QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact))},
    };
    const QString url = Servers()->WebApiBaseUrl() + QLatin1String(kUsageReportPath);
    const QString head = Head("POST", url);
    // One copy serves both the log line and the request, so the line shows the headers as they are
    // sent, even if the account changes in between.
    const QVariantMap headers = CommonHeaders();
    QString shown_headers;
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        const QString value = it.value().toString();
        // The name is compared in lower case, so a change in how the header is spelled does not
        // switch the masking off. The other headers are logged as they are, so a new one that
        // holds a secret has to be added to this test.
        const bool secret = it.key().toLower() == QLatin1String("authorization");
        shown_headers += it.key() + QStringLiteral(": ") + (secret ? MaskSecret(value) : value) +
                         QStringLiteral(" | ");
    }
    NetLog(head + QStringLiteral(" → START headers: ") + shown_headers + QStringLiteral("body: ") +
           QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // Nobody waits for this call: both handlers only write to the log, and no bus signal tells
    // whether the report arrived.
    HttpRequest request(HttpRequest::Method::kPost, url);
    request.SetHeaders(headers)
        .SetTimeout(kAccountTimeoutMs)
        .SetJsonBody(body)
        .OnSuccess([head](const HttpResult& result) {
            NetLog(head + QStringLiteral(" → SUCCESS: ") + FirstCharacters(Body(result)));
        })
        .OnFailure([head](const HttpResult& result) { NetLog(head + QStringLiteral(" → FAILED: ") + result.error); });
    http_client_->Execute(request);
}

// ---- Music-service login (signed open-API posts) ----

void NetworkProvider::SlReqCorvaneLoginAnonymous() {
    // The business fields travel as one JSON text inside the form parameters. The token that comes
    // back is sent out on the bus and not stored here; the two QR slots below take theirs as an
    // argument.
    const QString biz = MapToJsonText({{QStringLiteral("clientId"), Servers()->OpenApiAppId()}});
    const QString url = Servers()->OpenApiBaseUrl() + QLatin1String(kAnonymousLoginPath);
    const QString head = Head("POST", url);
    NetLog(head + QStringLiteral(" → START"));
    const QVariantMap params = BuildOpenApiParamsWithStoredToken(biz);
    // The parameters are built with the stored token, so a fixed text stands in for them in the
    // log.
    NetLog(QStringLiteral("[NET] request params <redacted>"));
    HttpRequest request(HttpRequest::Method::kPost, url);
    request.SetFormBody(params)
        .OnSuccess([head](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + RedactedLength(body));
            QString token;
            // An HTTP success may still carry an error in its body, so the parser decides. A reply
            // without a usable token goes to QrReplyFailure, which sends the same signal as a
            // network failure but with other words.
            if (BeanConvertUtils::JStr2CorvaneAnonymous(body, token)) {
                emit Bus()->SnRepCorvaneLoginAnonymousSuccessByNet(token);
            } else {
                QrReplyFailure(body);
            }
        })
        .OnFailure(QrNetworkFailure(head));
    http_client_->Execute(request);
}

void NetworkProvider::SlReqCorvaneGetQRCode(QString temp_access_token) {
    const QString url = Servers()->OpenApiBaseUrl() + QLatin1String(kQrKeyPath);
    const QString head = Head("POST", url);
    NetLog(head + QStringLiteral(" → START"));
    const QString biz = MapToJsonText({{QStringLiteral("expiredKey"), QStringLiteral("300")},
                                       {QStringLiteral("type"), 2}});
    // Takes the token handed to this slot, where the anonymous login uses the stored one.
    const QVariantMap params = BuildOpenApiParams(biz, temp_access_token);
    NetLog(QStringLiteral("[NET] request params <redacted>"));
    HttpRequest request(HttpRequest::Method::kPost, url);
    request.SetFormBody(params)
        .OnSuccess([head](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + FirstCharacters(body));
            QString qr_code_url;
            QString uni_key;
            // The parser fills both values. The key has to be kept with the picture's address,
            // because SlReqCorvaneQueryQRResult needs it to ask about this same code.
            if (BeanConvertUtils::JStr2CorvaneQRCode(body, qr_code_url, uni_key)) {
                emit Bus()->SnRepCorvaneGetQRCodeSuccessByNet(qr_code_url, uni_key);
            } else {
                QrReplyFailure(body);
            }
        })
        .OnFailure(QrNetworkFailure(head));
    http_client_->Execute(request);
}

// Asks once and does not repeat itself: a caller that wants to follow the code until it is scanned
// has to send the request again with the same token and key.
void NetworkProvider::SlReqCorvaneQueryQRResult(QString temp_access_token, QString uni_key) {
    const QString url = Servers()->OpenApiBaseUrl() + QLatin1String(kQrResultPath);
    const QString head = Head("POST", url);
    NetLog(head + QStringLiteral(" → START"));
    const QString biz = MapToJsonText(
        {{QStringLiteral("clientId"), Servers()->OpenApiAppId()}, {QStringLiteral("key"), uni_key}});
    HttpRequest request(HttpRequest::Method::kPost, url);
    request.SetFormBody(BuildOpenApiParams(biz, temp_access_token))
        .OnSuccess([head](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + RedactedLength(body));
            QString tips;
            int stat_code = kQrUnknownStatus;
            QString access;
            QString refresh;
            // The tokens are saved before the signal goes out, so a receiver finds them in the
            // account. The signal is sent in either case: without tokens the receiver still gets
            // the tips and the status, and has to judge by the status, not by the signal's name.
            if (BeanConvertUtils::JStr2CorvaneQRReuslt(body, tips, stat_code, access, refresh)) {
                Account()->SaveLoginTokens(access, refresh);
            }
            emit Bus()->SnRepCorvaneQueryQRResultSuccessByNet(tips, stat_code);
        })
        .OnFailure([head](const HttpResult& result) {
            // This path writes to the log and emits nothing, so a receiver must not count on one
            // signal per query.
            NetLog(head + QStringLiteral(" → FAILED: ") + result.error);
            QV_WARNING(LOG_CAT_NETWORK) << "获取二维码结果失败：" << result.error;
        });
    http_client_->Execute(request);
}

// ---- Content and service calls ----

void NetworkProvider::SlReqChatClickLike(std::shared_ptr<ChatInfo>, bool) {
    // Accepted and ignored: a like has no call behind it.
}

// Sends one chat text and answers with one signal: the parsed reply, or a failure whose words
// depend on the cause. An unreadable reply, a time-out, a reply over the size limit and any other
// transport failure each have their own text. The first argument is not used.
void NetworkProvider::SlReqChatGetReply(QString, ChatRequestInfo info) {
    const QString url = ProductApiUrl(QStringLiteral("/chatter/chat"));
    const QString head = Head("POST", url);
    // The map is this call's own copy, so the extra entry goes with this request alone.
    QVariantMap headers = CommonHeaders();
    headers.insert(QStringLiteral("SubPartnerId"), QStringLiteral("Chat"));
    HttpRequest request(HttpRequest::Method::kPost, url);
    request.SetHeaders(headers)
        .SetTimeout(kChatTimeoutMs)
        .SetJsonBody(QJsonObject{{QStringLiteral("chatter"), info.chatter}, {QStringLiteral("text"), info.text}})
        .OnSuccess([head](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + FirstCharacters(body));
            std::shared_ptr<ChatInfo> reply;
            if (BeanConvertUtils::JStr2ChatInfo(body, reply)) {
                emit Bus()->SnRepChatGetReplySuccessByNet(reply);
            } else {
                emit Bus()->SnRepChatGetReplyFailByNet(QStringLiteral("解析对话失败，请稍后重试~"));
            }
        })
        .OnFailure([head](const HttpResult& result) {
            // The transport would only say "Operation canceled", and the size
            // limit names the address: the person gets what happened instead.
            emit Bus()->SnRepChatGetReplyFailByNet(
                FailureWords(Failed(head), result,
                             result.timed_out   ? QStringLiteral("对方回复超时，请稍后重试~")
                             : result.too_large ? QStringLiteral("回复内容过长，无法显示")
                                                : QStringLiteral("发送失败，请检查您的网络后重试~")));
        });
    http_client_->Execute(request);
}

void NetworkProvider::SlReqInternalRenderingServer() {
    HttpRequest request = AccountGet(ProductApiUrl(QStringLiteral("/admin/user/singer")));
    request
        .OnSuccess([](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(QStringLiteral("GET_ADMIN_SINGERS success: ") + FirstCharacters(body));
            QList<std::shared_ptr<DebugServerInfo>> servers;
            // A list that cannot be parsed counts as a failure with its own words, so a receiver
            // can tell a bad reply from a call that did not get through.
            if (BeanConvertUtils::JStr2DebugServerList(servers, body)) {
                emit Bus()->SnRepInternalRenderingServerSuccessByNet(servers);
            } else {
                emit Bus()->SnRepInternalRenderingServerFailByNet(QStringLiteral("解析数据失败"));
            }
        })
        .OnFailure([](const HttpResult& result) {
            NetLog(QStringLiteral("GET_ADMIN_SINGERS failed: ") + result.error);
            emit Bus()->SnRepInternalRenderingServerFailByNet(QStringLiteral("获取内部服务列表失败"));
        });
    http_client_->Execute(request);
}

void NetworkProvider::SlCheckUpdateVersion() {
    HttpRequest request = AccountGet(ProductApiUrl(QStringLiteral("/version/update")));
    request
        .OnSuccess([](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(QStringLiteral("CHECK_VERSION success: ") + FirstCharacters(body));
            // The parsed result is passed on unchecked, so the success signal only means that a
            // reply came. Whether it really names an update is for the receiver to find out.
            emit Bus()->SnRepCheckUpdateVersionSuccessByNet(BeanConvertUtils::JStr2AppUpdateInfo(body));
        })
        .OnFailure([](const HttpResult& result) {
            NetLog(QStringLiteral("CHECK_VERSION failed: code=%1 err=%2")
                       .arg(QString::number(result.status), result.error));
            emit Bus()->SnRepCheckUpdateVersionFailByNet(QStringLiteral("无法获取升级信息"));
        });
    http_client_->Execute(request);
}

void NetworkProvider::SlReqCheckTaskStatus(QString hash, bool is_first, QString task, QString format) {
    QUrl url(JobServiceUrl());
    // Starts from the query that the service address may already have, so its own parameters stay
    // in place beside the three added here.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("task"), task);
    query.addQueryItem(QStringLiteral("file_hash"), hash);
    query.addQueryItem(QStringLiteral("file_format"), format);
    url.setQuery(query);
    // Full encoding turns spaces and non-ASCII characters of the values into percent escapes
    // before the address is handed on as a string.
    HttpRequest request(HttpRequest::Method::kGet, url.toString(QUrl::FullyEncoded));
    request.SetHeaders(CommonHeaders())
        .OnSuccess([hash, is_first, task](const HttpResult& result) {
            const QString body = Body(result);
            // This code comes from the reply's body, not from HTTP. A call that succeeded on the
            // HTTP level can therefore still say 404 here, while a call that failed on that level
            // ends in the failure handler.
            const int status = BeanConvertUtils::JStr2TaskStatus(body);
            NetLog(QStringLiteral("CHECK_TASK_STATUS success: code=") + QString::number(status));
            switch (status) {
                case 404:
                    // An unknown job on the first check asks for the upload. On a later check it
                    // asks only for another check, so the same file is not uploaded a second time.
                    if (is_first) {
                        emit Bus()->SnRepTaskStartUpload(hash);
                    } else {
                        emit Bus()->SnRepTaskNeedCheckStatus(hash);
                    }
                    break;
                case 202:
                    emit Bus()->SnRepTaskNeedCheckStatus(hash);
                    break;
                case 200: {
                    // The order is fixed, because the test below picks entries by index: 0 is the
                    // plain result file, 1 the accompaniment, 2 the vocals. The flag becomes
                    // is_bgm in the signal and is true for the accompaniment alone.
                    const std::pair<QString, bool> results[] = {
                        {BeanConvertUtils::JStr2TaskFileUrl(body), false},
                        {BeanConvertUtils::JStr2TaskAccompanyUrl(body), true},
                        {BeanConvertUtils::JStr2TaskVocalsUrl(body), false},
                    };
                    // A job said done without the results its kind gives would
                    // leave the job waiting for them with nothing more to ask.
                    const bool whole = task == QLatin1String("wav2midi")
                                           ? !results[0].first.isEmpty()
                                           : !results[1].first.isEmpty() && !results[2].first.isEmpty();
                    if (!whole) {
                        emit Bus()->SnRepCheckTaskStatusFailByNet(hash, QStringLiteral("status 200 without results"));
                        break;
                    }
                    // Sends one signal per address found. A split job with an accompaniment and
                    // vocals but no plain file gives two under the same hash, first with true,
                    // then with false, so a receiver must wait for both before it calls the job
                    // finished.
                    for (const auto& [file_url, is_bgm] : results) {
                        if (!file_url.isEmpty()) {
                            emit Bus()->SnRepTaskServerSuccess(hash, file_url, is_bgm);
                        }
                    }
                    break;
                }
                default:
                    // Neither unknown, running nor done: the job cannot go on.
                    emit Bus()->SnRepCheckTaskStatusFailByNet(hash, QStringLiteral("status %1").arg(status));
                    break;
            }
        })
        .OnFailure([hash](const HttpResult& result) {
            emit Bus()->SnRepCheckTaskStatusFailByNet(
                hash, FailureWords(QStringLiteral("CHECK_TASK_STATUS failed: "), result, QStringLiteral("检查状态失败")));
        });
    http_client_->Execute(request);
}

void NetworkProvider::SlUploadFile(QString url, QString file_path, UPLOAD_TYPE type, QString hash_id) {
    const bool is_dump = type == kUploadCrashDump;
    // The debug parameter is added to whatever query the address already has. The parameter url
    // itself is overwritten, so the log lines and the request use the same address.
    if (is_dump) {
        QUrl address(url);
        QUrlQuery query(address);
        query.addQueryItem(QStringLiteral("debug"), QStringLiteral("true"));
        address.setQuery(query);
        url = address.toString(QUrl::FullyEncoded);
    }
    // Any type other than a crash dump or wav2midi is sent as a split job, so a new upload type
    // needs its own case here.
    const QString task = is_dump ? QString()
                                 : (type == kUploadWav2Midi ? QStringLiteral("wav2midi") : QStringLiteral("wavsplit"));
    // Looked at for the log line only. A missing file, or a folder in its place, is logged with
    // size=0 and exists=0, and the upload still goes ahead.
    const QFileInfo file(file_path);
    // One arg() call for all: text put in earlier must not be read as a placeholder.
    NetLog(QStringLiteral("[NET] UPLOAD → START url=%1 task=%2 type=%3 file=%4 size=%5 exists=%6")
               .arg(url, task, QString::number(static_cast<int>(type)), file_path,
                    QString::number(file.isFile() ? file.size() : 0), QString::number(file.isFile() ? 1 : 0)));
    HttpRequest request(HttpRequest::Method::kPost, url);
    request.SetTimeout(HttpLimits::kUploadTimeoutMs);
    request.SetHeaders(CommonHeaders()).AddMultipartFile(is_dump ? QStringLiteral("dump") : QStringLiteral("file"),
                                                         file_path);
    // The task field tells the service which job to run on the file. A dump starts no job, so it
    // goes without the field.
    if (!is_dump) {
        request.AddMultipartText(QStringLiteral("task"), task.toUtf8());
    }
    request
        .OnUploadProgress([hash_id](qint64 sent, qint64 total) {
            emit Bus()->SnRepUploadProgressChangedByNet(sent, total, hash_id);
        })
        .OnSuccess([url, hash_id](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(QStringLiteral("[NET] UPLOAD → SUCCESS url=") + url + QStringLiteral(" resp_len=") +
                   QString::number(body.size()));
            // The body is handed on as text without being parsed, so the receiver has to check
            // what the service answered.
            emit Bus()->SnRepUploadFileSuccessByNet(body, hash_id);
        })
        .OnFailure([url, task, is_dump, hash_id](const HttpResult& result) {
            NetLog(QStringLiteral("[NET] UPLOAD → FAILED url=%1 task=%2 http=%3 qterr=%4 msg=%5 body=%6")
                       .arg(url, task, QString::number(result.status), QString::number(result.network_error),
                            result.error, FirstCharacters(Body(result))));
            // For a job upload, 429 means that the limit on tasks is reached. It gets a signal of
            // its own in place of the general failure, so one upload never causes both. A dump is
            // not a task, and its 429 is a plain failure.
            if (result.status == 429 && !is_dump) {
                emit Bus()->SnRepTaskCountLimit(hash_id);
            } else {
                // The line above holds the details.
                emit Bus()->SnRepUploadFileFailByNet(QStringLiteral("上传文件失败"), hash_id);
            }
        });
    http_client_->Execute(request);
}

qint64 NetworkProvider::DefaultDownloadLimit(DOWNLOAD_TYPE type) {
    // The type matters: 2048 * 1024 * 1024 is 2147483648, one more than a 32-bit int can hold, so
    // the products have to be computed in 64 bits. A type without a case gets the 16 MiB of
    // pictures, so a new kind of large file must be listed here.
    constexpr qint64 kMiB = 1024 * 1024;
    switch (type) {
        case kDownloadInstaller:
            return 2048 * kMiB;
        case kDownloadMaterialAudio:
        case kDownloadSplitAccompaniment:
        case kDownloadSplitVocals:
            return 512 * kMiB;
        case kDownloadEventProject:
            return 256 * kMiB;
        case kDownloadWav2MidiResult:
        case kDownloadRhythmPattern:
        case kDownloadAiTagAudio:
        case kDownloadSingerSample:
            return 64 * kMiB;
        default:
            return 16 * kMiB;  // pictures
    }
}

ExistingFile NetworkProvider::ExistingFileRule(DOWNLOAD_TYPE type) {
    // A type that is not listed replaces a file of the same name. A new type that writes into a
    // folder the person chose has to be added to the first group, or it could overwrite the
    // person's own file.
    switch (type) {
        case kDownloadSplitAccompaniment:
        case kDownloadSplitVocals:
            return ExistingFile::kKeep;  // they land in a folder of the user's choosing
        default:
            return ExistingFile::kReplace;  // our own data folders
    }
}

// Starts a transfer and returns; its course is told through the three handlers. Each of them
// carries copies of the address, type and hash id, so that a receiver can match the signal to its
// request while several downloads run.
void NetworkProvider::SlDownloadFile(QString url, QString path, DOWNLOAD_TYPE type, QString hash_id,
                                     qint64 expected_size, QString vouched_md5) {
    const QString head = Head("GET", url);
    NetLog(head + QStringLiteral(" → START download → ") + path);
    DownloadHandlers handlers;
    handlers.progress = [url, type, hash_id](qint64 received, qint64 total) {
        emit Bus()->SnRepDownloadProgressChangedByNet(url, received, total, type, hash_id);
    };
    handlers.success = [head, url, type, hash_id](const QString& file) {
        NetLog(head + QStringLiteral(" → SUCCESS → ") + file);
        emit Bus()->SnRepDownloadSuccessByNet(url, file, type, hash_id);
    };
    // The log line gets the address, the target path and the cause, while the signal carries one
    // fixed sentence for the person.
    handlers.failure = [head, url, path, type, hash_id](const QString& error) {
        NetLog(head + QStringLiteral(" → FAILED: ") + url + QStringLiteral(" → ") + path + QStringLiteral(": ") +
               error);
        emit Bus()->SnRepDownloadFailByNet(url, QStringLiteral("下载失败，请稍后重试"), type, hash_id);
    };
    // For a type bounded at 16 MiB, an announced size of 5 MiB lowers the bound to 5 MiB, one of
    // 40 MiB leaves it at 16, and 0 or a negative size counts as unknown and leaves it at 16 too.
    DownloadLimits limits;
    // A size the server announces is no promise: it may only narrow the type's bound.
    limits.max_bytes = expected_size > 0 ? qMin(expected_size, DefaultDownloadLimit(type)) : DefaultDownloadLimit(type);
    limits.vouched_md5 = vouched_md5;
    // The handlers are moved into the call and must not be used after it. The handle is shared, so
    // it stays valid for as long as a receiver of the start signal keeps its copy, and can be used
    // to cancel the transfer.
    const std::shared_ptr<DownloadHandle> handle =
        http_client_->Download(url, path, std::move(handlers), limits, ExistingFileRule(type));
    emit Bus()->SnRepDownloadStart(url, type, hash_id, handle);
}

void NetworkProvider::SlReqMaterialData(QString type) {
    // This readable form is for the log only. The request below has the type percent-encoded, so a
    // character such as & or a space in it cannot start another parameter or break the address.
    const QString name = UnionSoundsUrl() + QStringLiteral("?type=") + type;
    const QString head = Head("GET", name);
    NetLog(head + QStringLiteral(" → START"));
    HttpRequest request(HttpRequest::Method::kGet,
                        UnionSoundsUrl() + QStringLiteral("?type=") + QString::fromLatin1(QUrl::toPercentEncoding(type)));
    request.SetHeaders(CommonHeaders())
        .OnSuccess([head](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(head + QStringLiteral(" → SUCCESS: ") + FirstCharacters(body));
            const QList<std::shared_ptr<MaterialData>> materials = BeanConvertUtils::JStr2MaterialDataList(body);
            // The parser returns nothing but a list, so an unreadable reply and a catalogue
            // without entries look alike here. Both are reported as a failure, and the length in
            // the log helps to tell them apart.
            if (materials.isEmpty()) {
                NetLog(head + QStringLiteral(" → no materials, reply len=") + QString::number(body.size()));
                emit Bus()->SnRepMaterialDataFailByNet(QStringLiteral("素材列表加载失败，请稍后重试"));
            } else {
                emit Bus()->SnRepMaterialDataSuccessByNet(materials);
            }
        })
        .OnFailure([head](const HttpResult& result) {
            emit Bus()->SnRepMaterialDataFailByNet(
                FailureWords(Failed(head), result, QStringLiteral("素材列表加载失败，请检查您的网络")));
        });
    http_client_->Execute(request);
}

void NetworkProvider::SlGetAiTagInfo() {
    HttpRequest request(HttpRequest::Method::kGet, ProductApiUrl(QStringLiteral("/tag/generate")));
    request.SetHeaders(CommonHeaders())
        .OnSuccess([](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(QStringLiteral("GET_TAG_INFO success: ") + FirstCharacters(body));
            const std::map<std::string, std::string> tag = BeanConvertUtils::JStr2AiTagInfo(body);
            // Looked up with find, so a missing id is noticed and reported as a failure instead of
            // being passed on as an empty string.
            const auto produce_id = tag.find("ProduceID");
            if (produce_id == tag.end()) {
                emit Bus()->SnRepGetAiTagInfoFailByNet(QStringLiteral("无法找到ProduceID"));
            } else {
                // The whole body goes out beside the id, so a receiver can read the other fields
                // of the reply without a second request.
                emit Bus()->SnRepGetAiTagInfoSuccessByNet(QString::fromStdString(produce_id->second), body);
            }
        })
        .OnFailure([](const HttpResult& result) {
            emit Bus()->SnRepGetAiTagInfoFailByNet(
                FailureWords(QStringLiteral("GET_TAG_INFO failed: "), result, QStringLiteral("获取导出ID失败")));
        });
    http_client_->Execute(request);
}

// The last argument is not sent to the server. Both handlers copy it into their reply signals,
// which lets the receiver tell which kind of export the answer belongs to.
void NetworkProvider::SlReqSubmitAiInfo(QString id, bool is_show, QString content, bool is_export_audio) {
    HttpRequest request(HttpRequest::Method::kPost, ProductApiUrl(QStringLiteral("/tag/submit")));
    request.SetHeaders(CommonHeaders())
        .SetJsonBody(QJsonObject{{QStringLiteral("aigc_id"), id},
                                 {QStringLiteral("explicit"), is_show},
                                 {QStringLiteral("lyrics"), content}})
        .OnSuccess([is_export_audio](const HttpResult& result) {
            const QString body = Body(result);
            NetLog(QStringLiteral("SUBMIT_TAG_INFO success: ") + FirstCharacters(body));
            // Any successful HTTP reply ends here, whatever its body says. The text is passed on
            // unparsed, and the receiver has to judge it.
            emit Bus()->SnRepSubmitAiTagInfoSuccessByNet(body, is_export_audio);
        })
        .OnFailure([is_export_audio](const HttpResult& result) {
            emit Bus()->SnRepSubmitAiTagInfoFailByNet(
                FailureWords(QStringLiteral("SUBMIT_TAG_INFO failed: "), result, QStringLiteral("导出信息提交失败")),
                is_export_audio);
        });
    http_client_->Execute(request);
}

}  // namespace quorvel
