/*
 * Answers the editor's web requests from fixed data, generated bytes and a few counters. Reply
 * picks the answer by path; most answers are built afresh from the request, while job states and
 * QR logins move forward by counting polls per file hash or per key. Those counters and the
 * JobService live in the DefaultRoutes object, so a flow must stay on one instance: upload before
 * polling for real results, and fetch a QR key before asking for its state. Links in answers are
 * built from the request's Host header, so they lead back to the address the client used.
 */
#include "default_routes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include "chatter_catalogue.h"
#include "multipart_parts.h"
#include "material_catalogue.h"
#include "open_api_verifier.h"
#include "singer_catalogue.h"

namespace quorvel::standin {

namespace {

StandinReply Json(const QJsonObject& object) {
    StandinReply reply;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

// This 200 sits inside the JSON and is separate from the HTTP status; the QR states 801 to 803 lie
// one level deeper, in `data`.
QJsonObject OpenApiOk(const QJsonObject& data) {
    return QJsonObject{{"code", 200}, {"data", data}};
}

// The scheme is a parameter because the request does not tell it: links are https unless the
// caller says otherwise, as /files-redirect/ does.
QString HostUrl(const HttpMessage& request, const char* scheme = "https") {
    return QLatin1String(scheme) + QStringLiteral("://") + QString::fromLatin1(request.Header("Host"));
}

// The default singer first, then the catalogue the singer library shows.
QJsonObject ProductAccount(const HttpMessage& request) {
    QJsonArray singers{QJsonObject{{"id", kDefaultSingerId},
                                   {"font", "standin-font"},
                                   {"name", "Stand-in singer"},
                                   {"introduction", "The local stand-in's voice"},
                                   // Two singing methods, so the piano roll can switch.
                                   {"metadata", QJsonObject{{"style", QJsonArray{
                                        QJsonObject{{"id", "standin-method-plain"}, {"name", "标准"}},
                                        QJsonObject{{"id", "standin-method-breathy"}, {"name", "气声"}}}}}}}};
    for (const QJsonValue& singer : CatalogueSingers(HostUrl(request))) {
        singers.append(singer);
    }
    return QJsonObject{
        {"access_token", kProductAccessToken},
        {"refresh_token", kProductRefreshToken},
        {"user", QJsonObject{{"name", "Stand-in user"}, {"avatarImgUrl", ""}, {"unionId", kUnionId},
                             {"fenvarVipFlag", true}}},
        {"singers", singers},
        {"chatters", StandinChatters(HostUrl(request))},
    };
}

StandinReply Status(int status, const QByteArray& body = QByteArray()) {
    StandinReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// A missing file and an empty one both give an empty array, which Reply turns into a 404.
QByteArray BannerFile(const QString& name) {
    QFile file(QStringLiteral(":/banner/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three news events with pictures served under /banner/: a web page, a project
// package (a zip of <name>/<name>.qvp3) and another web page.
QJsonArray BannerEvents(const HttpMessage& request) {
    const QString files = HostUrl(request) + "/banner/";
    // Taken from the same bytes /banner/spring.zip serves, so the digest stays right when the
    // package is replaced.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(BannerFile("spring.zip"), QCryptographicHash::Md5).toHex());
    return QJsonArray{
        QJsonObject{{"image", files + "banner-1.svg"}, {"uri", HostUrl(request) + "/news/release"},
                    {"qvp_uri", ""}, {"qvp_name", ""}, {"qvp_md5", ""}},
        QJsonObject{{"image", files + "banner-2.svg"}, {"uri", ""}, {"qvp_uri", files + "spring.zip"},
                    {"qvp_name", "春日新歌"}, {"qvp_md5", md5}},
        QJsonObject{{"image", files + "banner-3.svg"}, {"uri", HostUrl(request) + "/news/challenge"},
                    {"qvp_uri", ""}, {"qvp_name", ""}, {"qvp_md5", ""}},
    };
}

QJsonObject UpdateInfo(const HttpMessage& request) {
    return QJsonObject{
        {"forced", false},
        {"latest", QJsonObject{{"build_id", 43}, {"name", "1.2.5"}, {"os", "linux"}, {"architecture", "x86_64"},
                               {"package", "zip"}, {"channel", "standin"},
                               {"release", QJsonObject{{"url", HostUrl(request) + "/files/Quorvel-1.2.5.zip?size=4096"},
                                                       {"date", "2026-01-01"}, {"size", 4096},
                                                       {"title", "Quorvel 1.2.5"},
                                                       {"content", "The build you run."}}}}},
        {"events", BannerEvents(request)},
        {"ai_tag_url", ""},
        {"ai_tag_md5", ""},
    };
}

QJsonObject Servers(const QString& synthesis_endpoint) {
    // One endpoint object stands for all three roles, so SetSynthesisEndpoint moves them together.
    const QJsonObject endpoint{{"endpoint", synthesis_endpoint}, {"types", QJsonArray{"standin"}}, {"version", "1"},
                               {"description", "stand-in endpoint"}, {"owners", QJsonArray{"standin"}}};
    return QJsonObject{{"servers", QJsonArray{QJsonObject{
        {"description", "本地替身服务器"}, {"source", "standin"}, {"meta0", endpoint}, {"meta1", endpoint},
        {"wave", endpoint},
        {"singers", QJsonArray{QJsonObject{{"name", "Stand-in singer"}, {"description", ""}, {"example", ""},
                                           {"conf", QJsonObject{{"wave", QJsonObject{{"wave", "v1"}}}}}}}}}}}};
}


}  // namespace

// `period` is half a wave in frames and must not be 0, as it is a divisor: the sign flips every
// `period` frames. At 8000 frames a second a period of 10 gives 8000 / 20 = 400 Hz.
QByteArray ShortWav(int period, int frames) {
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const qint16 sample = (i / period) % 2 == 0 ? 4000 : -4000;
        // Low byte first, as WAV wants: 4000 is 0x0FA0 and goes out as A0 0F.
        data.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) {
        const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    auto le16 = [](quint16 v) {
        const char bytes[] = {char(v), char(v >> 8)};
        return QByteArray(bytes, 2);
    };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header make 36, plus the samples. For 2000 frames that is 36 + 4000 = 4036. The byte rate
    // 16000 is 8000 frames of 2 bytes.
    QByteArray wav = "RIFF" + le32(36 + quint32(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                     le32(8000) + le32(16000) + le16(2) + le16(16) + "data" + le32(quint32(data.size()));
    return wav + data;
}

// Serves a generated body whose content depends on size and seed, not on the name in the path. A
// missing or unreadable size counts as 0 and gives an empty body. With `ranges` off the Range
// header is ignored and the whole body goes out.
StandinReply DefaultRoutes::File(const HttpMessage& request, bool ranges, bool slow) const {
    const QUrlQuery query(QString::fromUtf8(request.Query()));
    const qint64 size = query.queryItemValue("size").toLongLong();
    const int seed = query.queryItemValue("seed").toInt();
    StandinReply reply;
    reply.content_type = "application/octet-stream";
    qint64 start = 0;
    const QByteArray range = request.Header("Range");
    if (ranges) {
        reply.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
        // Just the open-ended form a resumed download uses is honoured: "bytes=100-" is 10
        // characters, so mid(6, 3) yields 100. A range with an end, such as "bytes=0-99", falls
        // through to the full body with the default status.
        if (range.startsWith("bytes=") && range.endsWith('-')) {
            start = range.mid(6, range.size() - 7).toLongLong();
            // A start equal to the size is refused too, since no byte is left to send: resuming a
            // complete 1000-byte file with "bytes=1000-" gets 416.
            if (start >= size) {
                return Status(416);
            }
            reply.status = 206;
            // The last position is inclusive, hence size - 1: resuming at 400 of 1000 gives "bytes
            // 400-999/1000" and a body of 600 bytes.
            reply.headers.append(qMakePair(QByteArray("Content-Range"), "bytes " + QByteArray::number(start) + '-' +
                                                       QByteArray::number(size - 1) + "/" + QByteArray::number(size)));
        }
    }
    // The whole file is generated and then cut, so each byte keeps the value it has in a full
    // download and the resumed parts join up.
    reply.body = DownloadBody(size, seed).mid(start);
    if (slow) {
        reply.chunk_bytes = 16 * 1024;
        reply.chunk_delay_ms = 20;
    }
    return reply;
}

// Moves a job along by polls. The first poll for a hash says 404 without touching the job, the
// second starts it through Progress and says 202, and from the third on the job's real stage
// decides. The count belongs to the hash alone, so another task or format on the same file carries
// on from it.
StandinReply DefaultRoutes::TaskStatus(const HttpMessage& request) {
    const QUrlQuery query(QString::fromUtf8(request.Query()));
    const QString hash = query.queryItemValue("file_hash");
    const QString task = query.queryItemValue("task");
    const QString format = query.queryItemValue("file_format");
    const int poll = ++task_polls_[hash];
    if (poll == 1) {
        return Json(QJsonObject{{"status", 404}});
    }
    // A file never uploaded still comes to "done", so a test can walk the
    // statuses alone; its results are then missing.
    const JobService::Stage stage = jobs_.Progress(hash, task, format);
    // The second poll says 202 whatever the stage, so a client sees the running state even when
    // the job ends at once; a failure then shows from the third poll on.
    if (poll == 2 || stage == JobService::Stage::kRunning) {
        return Json(QJsonObject{{"status", 202}});
    }
    if (stage == JobService::Stage::kFailed) {
        return Json(QJsonObject{{"status", 500}, {"message", jobs_.Failure(hash, task, format)}});
    }
    const QString files = HostUrl(request) + "/results/";
    // The order of the names matters: ResultNames puts the accompaniment first and the vocals
    // second. The links are built the same way whether or not the results exist.
    const QStringList names = JobService::ResultNames(hash, task, format);
    QJsonObject message;
    if (task == "wavsplit") {
        message = {{"accompany_url", files + names[0]}, {"vocals_url", files + names[1]}};
    } else {
        message = {{"file_url", files + names[0]}};
    }
    return Json(QJsonObject{{"status", 200}, {"message", message}});
}

// Keeps the content of parts named "file" that carry a file name and passes over other form
// fields. The answer is the same in each case; whether the audio was stored shows later, in the
// job's status.
StandinReply DefaultRoutes::Upload(const HttpMessage& request) {
    for (const MultipartPart& part : MultipartParts(request)) {
        if (part.name == QLatin1String("file") && part.has_filename) {
            jobs_.Accept(part.content);
        }
    }
    return Json(QJsonObject{{"code", 200}, {"message", "uploaded"}});
}

StandinReply DefaultRoutes::QrKey(const HttpMessage& request) {
    // A fresh key per request, as the service hands out: 16 hex digits.
    const QString key = QString::number(QRandomGenerator::global()->generate64() | (quint64(1) << 63), 16).right(16);
    // Registering the key at 0 is what lets QrResult tell an issued key from an unknown one.
    qr_polls_.insert(key, 0);
    return Json(OpenApiOk({{"qrCodeUrl", HostUrl(request) + "/q/" + key}, {"uniKey", key}}));
}

// Advances the login by one step per poll of a key. With auto_scan_after_ at 2, polls 1 and 2
// answer 801, poll 3 answers 802 and poll 4 onwards 803; with 0 the first poll already answers
// 802.
StandinReply DefaultRoutes::QrResult(const HttpMessage& request) {
    const QJsonObject form = OpenApiVerifier::DecodeForm(request.body);
    // bizContent is a string that itself holds JSON, so it is parsed a second time to reach the
    // key.
    const QString key = QJsonDocument::fromJson(form.value(QLatin1String("bizContent")).toString().toUtf8())
                            .object()
                            .value(QLatin1String("key"))
                            .toString();
    // The contains test comes first because operator[] would add an unknown key to the hash. Such
    // a key stays at 0 and goes on answering 801.
    const int poll = qr_polls_.contains(key) ? ++qr_polls_[key] : 0;
    if (poll == 0 || auto_scan_after_ < 0 || poll <= auto_scan_after_) {
        return Json(OpenApiOk({{"status", 801}, {"msg", "等待扫码"}}));
    }
    if (poll == auto_scan_after_ + 1) {
        return Json(OpenApiOk({{"status", 802}, {"msg", "授权中"}}));
    }
    return Json(OpenApiOk({{"status", 803},
                           {"msg", "授权登录成功"},
                           {"accessToken", QJsonObject{{"accessToken", kCorvaneAccessToken},
                                                       {"refreshToken", kCorvaneRefreshToken}}}}));
}

// The web login page after the user has signed in: back to the editor's local
// address with the music service's token pair. Only loopback addresses are
// taken, so the stand-in is no open redirect.
StandinReply DefaultRoutes::BrowserLogin(const HttpMessage& request) {
    // The redirect is an address inside a query value, so it is fully decoded before it is parsed
    // as a URL.
    const QString redirect =
        QUrlQuery(QString::fromUtf8(request.Query())).queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded);
    const QUrl target(redirect, QUrl::StrictMode);
    // The host is compared as a whole, so "localhost.example" does not pass. The scheme must be
    // http: an https address gets 400 even on localhost.
    if (!target.isValid() || target.scheme() != QLatin1String("http") ||
        (target.host() != QLatin1String("localhost") && target.host() != QLatin1String("127.0.0.1"))) {
        return Status(400);
    }
    StandinReply moved = Status(302);
    moved.headers.append(qMakePair(QByteArray("Location"),
                                   redirect.toUtf8() + "?token=" + kCorvaneAccessToken + "&refresh=" +
                                       kCorvaneRefreshToken));
    return moved;
}

// The first matching test wins, so order counts where paths overlap. The prefixes end in a slash,
// which keeps "/files/" from taking "/files-slow/x". Only the path is compared here; the query is
// left to the handlers.
StandinReply DefaultRoutes::Reply(const HttpMessage& request) {
    const QByteArray path = request.Path();
    if (path.startsWith("/files/")) {
        return File(request, true, false);
    }
    if (path.startsWith("/results/")) {
        // sizeof counts the closing zero of the literal, hence the - 1: "/results/" has 9
        // characters and a sizeof of 10.
        const std::optional<StandinReply> result =
            jobs_.Result(QString::fromUtf8(path.mid(int(sizeof("/results/")) - 1)));
        return result ? *result : Status(404);
    }
    if (path.startsWith("/files-plain/")) {
        return File(request, false, false);
    }
    if (path.startsWith("/files-slow/")) {
        return File(request, true, true);
    }
    if (path.startsWith("/files-redirect/")) {
        StandinReply moved = Status(302);
        // The query is copied to the new address because it carries the size and seed; without it
        // the target would serve an empty body.
        moved.headers.append(qMakePair(QByteArray("Location"), (HostUrl(request, "http") + "/files/" +
                                           QString::fromUtf8(path.mid(int(sizeof("/files-redirect/")) - 1)) + '?' +
                                           QString::fromUtf8(request.Query())).toUtf8()));
        return moved;
    }
    if (path.startsWith("/banner/")) {
        const QString name = QString::fromUtf8(path.mid(int(sizeof("/banner/")) - 1));
        StandinReply file;
        // A name with a further slash is treated as missing, which keeps the lookup to direct
        // entries of the :/banner/ resource folder.
        file.body = name.contains(QLatin1Char('/')) ? QByteArray() : BannerFile(name);
        if (file.body.isEmpty()) {
            return Status(404);
        }
        file.content_type = name.endsWith(".svg") ? "image/svg+xml" : "application/zip";
        return file;
    }
    StandinReply catalogue_file;
    // The three lookups share one reply object, and || stops at the first that knows the path. A
    // new catalogue joins here by the same contract: fill the reply and return true, or return
    // false.
    if (ChatterFile(path, &catalogue_file) || CatalogueFile(path, &catalogue_file) ||
        MaterialFile(path, &catalogue_file)) {
        return catalogue_file;
    }
    // One address serves both halves of a job: POST brings the file, and other methods ask for its
    // status.
    if (path == "/utils/") {
        return request.method == "POST" ? Upload(request) : TaskStatus(request);
    }
    if (path == "/admin/user/singer") {
        return Json(Servers(synthesis_endpoint_));
    }
    if (path == "/version/update") {
        return Json(UpdateInfo(request));
    }
    if (path == "/union/sounds") {
        return Json(MaterialSounds(HostUrl(request)));
    }
    if (path == "/tag/generate") {
        return Json(QJsonObject{{"Label", "AI生成"}, {"ContentProducer", "quorvel-standin"}, {"ProduceID", kProduceId},
                                {"ReservedCode1", ""}, {"ContentPropagator", "quorvel-standin"},
                                {"PropagateID", "standin-propagate-0001"}, {"ReservedCode2", ""}});
    }
    if (path == "/tag/submit") {
        return Json(QJsonObject{{"code", 200}, {"message", "ok"}});
    }
    if (path == "/chatter/chat") {
        return Json(QJsonObject{{"message", "你好，我是本地替身。"},
                                {"metadata", QJsonObject{{"TraceId", "standin-trace"}, {"MessageId", "standin-message"},
                                                         {"VtId", "standin-vt"}}}});
    }
    if (path == "/openapi/music/basic/oauth2/login/anonymous") {
        return Json(OpenApiOk({{"accessToken", kAnonymousToken}}));
    }
    if (path == "/openapi/music/basic/user/oauth2/qrcodekey/get/v2") {
        return QrKey(request);
    }
    if (path == "/openapi/music/basic/oauth2/device/login/qrcode/get") {
        return QrResult(request);
    }
    if (path.startsWith("/union/refresh/")) {
        return Json(OpenApiOk({{"accessToken", kCorvaneAccessToken}, {"refreshToken", kCorvaneRefreshToken}}));
    }
    // Must stand before the prefix test below, which would otherwise take the browser's GET of the
    // bare path and answer it with account JSON.
    if (path == "/union/login/" && request.method == "GET") {
        return BrowserLogin(request);
    }
    if (path.startsWith("/union/login/") || path == "/account/refresh") {
        return Json(ProductAccount(request));
    }
    if (path == "/api/v1/quorvel/bilog") {
        return Json(QJsonObject{{"code", 200}, {"message", "ok"}});
    }
    // Unknown paths get a JSON body, unlike the bare 404 of a missing result or banner file.
    StandinReply missing;
    missing.status = 404;
    missing.body = QJsonDocument(QJsonObject{{"detail", "Not Found"}}).toJson(QJsonDocument::Compact);
    return missing;
}

}  // namespace quorvel::standin
