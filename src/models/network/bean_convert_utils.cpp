/*
 * Turns the JSON text of server replies into the program's own records. The functions first parse
 * the reply into its root object and then pick members by key, with shared helpers for texts,
 * lists and range-checked numbers. Malformed JSON ends up as an empty object, so it takes the same
 * path as a reply whose members are missing. How that shows to the caller differs: a false result,
 * an empty text or list, a fallback number or a record left at its defaults.
 */
#include "models/network/bean_convert_utils.h"

#include <climits>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "models/log/log_line.h"
#include "models/log/mask_secret.h"

namespace quorvel::BeanConvertUtils {

namespace {

constexpr int kConfirmedStatus = 803;

// A text that is no JSON, or whose root is an array, gives an empty object. Looking up a missing
// key in it is harmless: the value converts to an empty object, array or text, which is why the
// callers chain lookups without checks.
QJsonObject Root(const QString& reply) {
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

// The open-API replies' common frame: `data` when `code` is the number 200.
bool OpenApiData(const QString& reply, const char* failure_message, QJsonObject& data) {
    const QJsonObject root = Root(reply);
    const QJsonValue code = root.value(QLatin1String("code"));
    // The type is checked too, so the text "200" counts as a failure.
    if (!code.isDouble() || code.toDouble() != 200) {
        // Token values are masked before the excerpt is cut; the logged length is that of the
        // whole reply.
        QV_WARNING(LOG_CAT_JSON) << QString::fromUtf8(failure_message) << ReplyExcerpt(MaskTokenValues(reply)) << " len=" << reply.size();
        return false;
    }
    // Success rests on the code alone: a missing "data" gives an empty object, and the texts read
    // from it are then empty.
    data = root.value(QLatin1String("data")).toObject();
    return true;
}

// Only JSON texts are taken over; a number, null or missing member gives an empty text, not a
// converted one.
QString Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

}  // namespace

bool JStr2CorvaneAnonymous(const QString& reply, QString& access_token) {
    QJsonObject data;
    if (!OpenApiData(reply, "Corvane匿名登录失败：", data)) {
        return false;
    }
    access_token = Text(data, "accessToken");
    return true;
}

bool JStr2CorvaneQRCode(const QString& reply, QString& qr_code_url, QString& uni_key) {
    QJsonObject data;
    if (!OpenApiData(reply, "获取Corvane二维码失败：", data)) {
        return false;
    }
    qr_code_url = Text(data, "qrCodeUrl");
    uni_key = Text(data, "uniKey");
    return true;
}

// False covers two cases: a refused reply, which leaves the outputs untouched, and a login that is
// not confirmed yet, which has already set stat_code and tips. A caller that wants to tell them
// apart must give stat_code a known value before the call.
bool JStr2CorvaneQRReuslt(const QString& reply, QString& tips, int& stat_code, QString& access_token,
                          QString& refresh_token) {
    QJsonObject data;
    if (!OpenApiData(reply, "获取Corvane二维码失败：", data)) {
        return false;
    }
    const QJsonValue status = data.value(QLatin1String("status"));
    stat_code = status.isDouble() ? status.toInt() : 0;
    tips = Text(data, "msg");
    if (stat_code != kConfirmedStatus) {
        return false;
    }
    // The tokens sit one level deeper here: "accessToken" is an object that holds both the access
    // and the refresh token.
    const QJsonObject tokens = data.value(QLatin1String("accessToken")).toObject();
    access_token = Text(tokens, "accessToken");
    refresh_token = Text(tokens, "refreshToken");
    return true;
}

// Looks at neither a status code nor the values: both keys must be present, and a value that is
// not a text is returned as empty.
bool JStr2CorvaneLoginTokens(const QString& reply, QString& access_token, QString& refresh_token) {
    const QJsonObject data = Root(reply).value(QLatin1String("data")).toObject();
    if (!data.contains(QLatin1String("accessToken")) || !data.contains(QLatin1String("refreshToken"))) {
        return false;
    }
    access_token = Text(data, "accessToken");
    refresh_token = Text(data, "refreshToken");
    return true;
}

bool JStr2ProductUserInfo(const QString& reply, ProductUserInfo& info) {
    const QJsonObject root = Root(reply);
    // The singer list must be present, though it may be empty; the "user" object is optional and
    // leaves empty texts when it is missing.
    if (!root.contains(QLatin1String("access_token")) || !root.contains(QLatin1String("refresh_token")) ||
        !root.contains(QLatin1String("singers"))) {
        return false;
    }
    info.access_token = Text(root, "access_token");
    info.refresh_token = Text(root, "refresh_token");
    // Refuses tokens that are present but empty or not texts. The record's token fields have been
    // overwritten by then, so its content must not be used after a false result.
    if (info.access_token.isEmpty() || info.refresh_token.isEmpty()) {
        return false;
    }
    const QJsonObject user = root.value(QLatin1String("user")).toObject();
    info.avatar_url = Text(user, "avatarImgUrl");
    info.union_id = Text(user, "unionId");
    info.name = Text(user, "name");
    info.vip = user.value(QLatin1String("fenvarVipFlag")).toBool(false);
    // Kept separately because a missing list and an empty one both give an empty array below.
    info.has_chatters = root.contains(QLatin1String("chatters"));
    info.chatters = root.value(QLatin1String("chatters")).toArray();
    info.singers = root.value(QLatin1String("singers")).toArray();
    return true;
}

// An element that is not a text becomes an empty one instead of being skipped, so positions match
// the reply. Anything but an array gives an empty list.
QStringList TextList(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        texts.append(element.toString());
    }
    return texts;
}

namespace {

// One body serves the three endpoint types, which need to share these five member names. Null
// means the server entry lacks the key; a key whose value is not an object still gives a record,
// with empty fields.
template <typename Endpoint>
std::shared_ptr<Endpoint> EndpointIn(const QJsonObject& server, const char* key) {
    if (!server.contains(QLatin1String(key))) {
        return nullptr;
    }
    const QJsonObject object = server.value(QLatin1String(key)).toObject();
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->endpoint = Text(object, "endpoint");
    endpoint->types = TextList(object.value(QLatin1String("types")));
    endpoint->version = Text(object, "version");
    endpoint->description = Text(object, "description");
    endpoint->owners = TextList(object.value(QLatin1String("owners")));
    return endpoint;
}

// Null stands for an absent part, both for the whole configuration and for each of its three
// groups, so callers must test each pointer. The groups are filled by position: the order of the
// keys below has to follow the order of the struct members.
std::shared_ptr<DebugSingerConf> SingerConf(const QJsonObject& singer) {
    if (!singer.contains(QLatin1String("conf"))) {
        return nullptr;
    }
    const QJsonObject conf = singer.value(QLatin1String("conf")).toObject();
    auto result = std::make_shared<DebugSingerConf>();
    if (conf.contains(QLatin1String("meta0"))) {
        const QJsonObject meta0 = conf.value(QLatin1String("meta0")).toObject();
        result->meta0 = std::make_shared<DebugSingerConfMeta0>(
            DebugSingerConfMeta0{Text(meta0, "phone"), Text(meta0, "pitch")});
    }
    if (conf.contains(QLatin1String("meta1"))) {
        const QJsonObject meta1 = conf.value(QLatin1String("meta1")).toObject();
        result->meta1 = std::make_shared<DebugSingerConfMeta1>(DebugSingerConfMeta1{
            Text(meta1, "power"), Text(meta1, "breath"), Text(meta1, "falsetto"), Text(meta1, "energy")});
    }
    if (conf.contains(QLatin1String("wave"))) {
        result->wave = std::make_shared<DebugSingerConfWave>(
            DebugSingerConfWave{Text(conf.value(QLatin1String("wave")).toObject(), "wave")});
    }
    return result;
}

// The largest byte count taken from a reply: doubles hold every whole number up to it.
constexpr qint64 kMaxReplySize = qint64(1) << 53;

// A JSON number truncated toward zero when it lies within [low, high], else the
// fallback; texts and absent values give the fallback too. The range is checked on
// the double: converting one outside the target's range is undefined.
qint64 NumberIn(const QJsonValue& value, qint64 low, qint64 high, qint64 fallback) {
    if (!value.isDouble()) {
        return fallback;
    }
    // Truncation comes before the range check, so 12.9 gives 12, and -0.5 still passes a lower
    // bound of 0 and gives 0.
    const double number = std::trunc(value.toDouble());
    // Written as a negated "inside" test so that a NaN is refused as well. The comparison needs
    // bounds that a double holds exactly, as it does INT_MIN, INT_MAX and 2^53; a larger bound
    // could round up and let an unconvertible number through.
    if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high))) {
        return fallback;
    }
    return static_cast<qint64>(number);
}

// A JSON integer that fits an int; fractions, texts, absent values and numbers
// outside the int range give the fallback.
int WholeNumber(const QJsonObject& object, const char* key, int fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Fractions have to be caught here because NumberIn would truncate them: 4.0 gives 4, while
    // 4.5 gives the fallback.
    if (!value.isDouble() || value.toDouble() != std::trunc(value.toDouble())) {
        return fallback;
    }
    return static_cast<int>(NumberIn(value, INT_MIN, INT_MAX, fallback));
}

// A size in bytes: a whole number from 0 to kMaxReplySize, else the fallback.
qint64 ByteCount(const QJsonValue& value, qint64 fallback) {
    // Stricter than calling NumberIn directly: 1024.5 gives the fallback, not 1024. A value that
    // is no number passes this test and gets the fallback from NumberIn.
    if (value.isDouble() && value.toDouble() != std::trunc(value.toDouble())) {
        return fallback;
    }
    return NumberIn(value, 0, kMaxReplySize, fallback);
}

// The three task address functions read from this object; if it or their key is missing, they
// return an empty text.
QJsonObject TaskMessage(const QString& reply) {
    return Root(reply).value(QLatin1String("message")).toObject();
}

// The installer's address with its extension replaced by the package type: the
// text up to its last "." and the type. A query or a fragment (a signed download
// link's) is not part of the extension and stays as it was.
QString WithPackageType(const QString& url, const QString& package) {
    qsizetype end = url.indexOf(QLatin1Char('?'));
    const qsizetype fragment = url.indexOf(QLatin1Char('#'));
    // Picks whichever of "?" and "#" comes first. With neither, end stays -1 and the whole text
    // counts as the address.
    if (end < 0 || (fragment >= 0 && fragment < end)) {
        end = fragment;
    }
    const QString address = end < 0 ? url : url.left(end);
    const QString rest = end < 0 ? QString() : url.mid(end);
    // The + 1 keeps the dot. With package "dmg", "a/setup.v2.zip?sig=1.2" splits into
    // "a/setup.v2.zip" and "?sig=1.2" and becomes "a/setup.v2.dmg?sig=1.2"; the dot in the query
    // plays no part.
    return address.left(address.lastIndexOf(QLatin1Char('.')) + 1) + package + rest;
}

}  // namespace

// Appends to the list without clearing it, so a caller that reloads must empty it first. An empty
// "servers" array is a success that adds nothing; without the key the list stays as it was.
bool JStr2DebugServerList(QList<std::shared_ptr<DebugServerInfo>>& list, const QString& reply) {
    const QJsonObject root = Root(reply);
    if (!root.contains(QLatin1String("servers"))) {
        return false;
    }
    for (const QJsonValue& element : root.value(QLatin1String("servers")).toArray()) {
        const QJsonObject object = element.toObject();
        auto server = std::make_shared<DebugServerInfo>();
        server->description = Text(object, "description");
        server->source = Text(object, "source");
        server->meta0 = EndpointIn<DebugMeta0Info>(object, "meta0");
        server->meta1 = EndpointIn<DebugMeta1Info>(object, "meta1");
        server->wave = EndpointIn<DebugWaveInfo>(object, "wave");
        for (const QJsonValue& singer_value : object.value(QLatin1String("singers")).toArray()) {
            const QJsonObject singer = singer_value.toObject();
            server->singers.append(DebugSingerInfo{Text(singer, "name"), Text(singer, "description"),
                                                   Text(singer, "example"), SingerConf(singer)});
        }
        list.append(server);
    }
    return true;
}

// The result is never null. Events and the tag address are filled independently of the release, so
// they are there even when no release is reported.
std::shared_ptr<AppUpdateInfo> JStr2AppUpdateInfo(const QString& reply) {
    const QJsonObject root = Root(reply);
    auto info = std::make_shared<AppUpdateInfo>();
    for (const QJsonValue& element : root.value(QLatin1String("events")).toArray()) {
        const QJsonObject event = element.toObject();
        info->events.append(AppEventInfo{Text(event, "image"), Text(event, "uri"), Text(event, "qvp_uri"),
                                         Text(event, "qvp_name"), Text(event, "qvp_md5")});
    }
    if (root.contains(QLatin1String("ai_tag_url"))) {
        info->ai_tag_url = Text(root, "ai_tag_url");
        info->ai_tag_md5 = Text(root, "ai_tag_md5");
    }
    const QJsonObject latest = root.value(QLatin1String("latest")).toObject();
    // Without a release the version record keeps its defaults, with an empty address and build_id
    // 0.
    if (!latest.contains(QLatin1String("release"))) {
        return info;
    }
    const QJsonObject release = latest.value(QLatin1String("release")).toObject();
    AppVersionInfo& version = info->latest;
    // The version is put together from three levels: this flag from the root, the build's
    // description from "latest", and address, date, size and texts from "release".
    version.forced = root.value(QLatin1String("forced")).toBool(false);
    version.name = Text(latest, "name");
    version.os = Text(latest, "os");
    version.architecture = Text(latest, "architecture");
    version.package = Text(latest, "package");
    version.build_id = WholeNumber(latest, "build_id", 0);
    version.channel = Text(latest, "channel");
    version.md5 = Text(latest, "md5");
    version.sha256 = Text(latest, "sha256");
    version.url = Text(release, "url");
    // Midnight local time of the release day. A date in another form gives an invalid QDateTime,
    // so check isValid() before using it.
    version.date = QDateTime(QDate::fromString(Text(release, "date"), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    // Truncated toward zero; a negative size or one past any file's is refused.
    version.size = NumberIn(release.value(QLatin1String("size")), 0, kMaxReplySize, 0);
    version.title = Text(release, "title");
    version.content = Text(release, "content");
    if (!version.package.isEmpty()) {
        version.url = WithPackageType(version.url, version.package);
    }
    return info;
}

int JStr2TaskStatus(const QString& reply) {
    const QJsonValue status = Root(reply).value(QLatin1String("status"));
    // A reply without a numeric status, also one that is not JSON at all, reads as 404, so callers
    // handle it like a status the server sent.
    return status.isDouble() ? status.toInt() : 404;
}

QString JStr2TaskFileUrl(const QString& reply) {
    return Text(TaskMessage(reply), "file_url");
}

QString JStr2TaskAccompanyUrl(const QString& reply) {
    return Text(TaskMessage(reply), "accompany_url");
}

QString JStr2TaskVocalsUrl(const QString& reply) {
    return Text(TaskMessage(reply), "vocals_url");
}

QList<std::shared_ptr<MaterialData>> JStr2MaterialDataList(const QString& reply) {
    QList<std::shared_ptr<MaterialData>> list;
    for (const QJsonValue& element : Root(reply).value(QLatin1String("sounds")).toArray()) {
        const QJsonObject sound = element.toObject();
        auto material = std::make_shared<MaterialData>();
        material->type = Text(sound, "type");
        material->title = Text(sound, "title");
        material->style = Text(sound, "style");
        // The record's initial value is the fallback here and for the two beat fields, so a
        // missing or unusable member leaves the default of MaterialData in place.
        material->bpm = static_cast<float>(sound.value(QLatin1String("bpm")).toDouble(material->bpm));
        material->beat_x = WholeNumber(sound, "beat_x", material->beat_x);
        material->beat_y = WholeNumber(sound, "beat_y", material->beat_y);
        // Text would overwrite the default with an empty text if the key were missing, hence the
        // test.
        if (sound.contains(QLatin1String("tone"))) {
            material->tone = Text(sound, "tone");
        }
        material->author = Text(sound, "author");
        material->url = Text(sound, "url");
        material->sample_url = Text(sound, "sample_url");
        const QJsonObject metadata = sound.value(QLatin1String("metadata")).toObject();
        // With missing or empty metadata, duration, bars, segments, checksums and file size keep
        // their initial values.
        if (!metadata.isEmpty()) {
            const QJsonObject duration = metadata.value(QLatin1String("duration")).toObject();
            material->duration = static_cast<float>(duration.value(QLatin1String("second")).toDouble(0));
            material->bars = WholeNumber(metadata, "bars", 0);
            for (const QJsonValue& segment : metadata.value(QLatin1String("segments")).toArray()) {
                // Each segment yields one entry, so indexes match the reply. A text, a fraction
                // such as 2.5 or a number outside the int range becomes 0.
                material->segments.append(
                    static_cast<int>(segment.toDouble() == std::trunc(segment.toDouble())
                                         ? NumberIn(segment, INT_MIN, INT_MAX, 0)
                                         : 0));
            }
            material->md5 = Text(metadata, "md5");
            material->sample_md5 = Text(metadata, "sample_md5");
            material->file_size = ByteCount(metadata.value(QLatin1String("file_size")), 0);
        }
        list.append(material);
    }
    return list;
}

// Copies the listed keys only and ignores other members. A key the reply lacks is left out of the
// map, so callers can tell it from one with an empty value, and should use find() because
// operator[] would insert it.
std::map<std::string, std::string> JStr2AiTagInfo(const QString& reply) {
    static const char* const kKeys[] = {"Label",       "ContentProducer", "ProduceID",    "ReservedCode1",
                                        "ContentPropagator", "PropagateID", "ReservedCode2"};
    const QJsonObject root = Root(reply);
    std::map<std::string, std::string> tag;
    for (const char* key : kKeys) {
        if (root.contains(QLatin1String(key))) {
            tag[key] = Text(root, key).toStdString();
        }
    }
    return tag;
}

bool JStr2ChatInfo(const QString& reply, std::shared_ptr<ChatInfo>& info) {
    const QJsonObject root = Root(reply);
    if (!root.contains(QLatin1String("message"))) {
        return false;
    }
    // The caller's pointer is replaced only once "message" is known to be present; after a false
    // result it still refers to what it held before. The ids stay at their defaults when there is
    // no metadata.
    info = std::make_shared<ChatInfo>();
    info->message = Text(root, "message");
    if (root.contains(QLatin1String("metadata"))) {
        const QJsonObject metadata = root.value(QLatin1String("metadata")).toObject();
        info->traceId = Text(metadata, "TraceId");
        info->messageId = Text(metadata, "MessageId");
        info->vtId = Text(metadata, "VtId");
    }
    return true;
}

}  // namespace quorvel::BeanConvertUtils
