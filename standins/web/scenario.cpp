/*
 * Reads scripted replies from a JSON file and hands them out one by one. Load turns each list into
 * a queue under its key, and Next removes the head of the queue whose key fits the request best.
 * Scripts are therefore consumed by use, and a request without a remaining match gets no reply
 * from here.
 */
#include "scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel::standin {

namespace {

// Absent members fall back to the defaults given here, so an empty object makes a plain 200 reply.
StandinReply ParseReply(const QJsonObject& object) {
    StandinReply reply;
    reply.status = object.value(QLatin1String("status")).toInt(200);
    const QJsonValue body = object.value(QLatin1String("body"));
    if (body.isObject()) {
        reply.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        reply.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    } else {
        reply.body = body.toString().toUtf8();
        // An absent body leaves the content type at StandinReply's default; a text one, even if
        // empty, is sent as text/plain.
        if (!body.isUndefined()) {
            reply.content_type = "text/plain; charset=utf-8";
        }
    }
    const QJsonValue bytes = object.value(QLatin1String("body_base64"));
    // Read after `body`, so it wins when both are given.
    if (bytes.isString()) {
        reply.body = QByteArray::fromBase64(bytes.toString().toLatin1());
        reply.content_type = "application/octet-stream";
    }
    reply.delay_ms = object.value(QLatin1String("delay_ms")).toInt(0);
    reply.malformed = object.value(QLatin1String("malformed")).toBool(false);
    reply.drop = object.value(QLatin1String("drop")).toBool(false);
    // Read as a double because toInt would fall back to its default for sizes beyond the int
    // range.
    reply.body_bytes = static_cast<qint64>(object.value(QLatin1String("body_bytes")).toDouble(0));
    reply.endless = object.value(QLatin1String("endless")).toBool(false);
    // The default is -1 so that a scripted 0 differs from an absent member.
    reply.stall_after = static_cast<qint64>(object.value(QLatin1String("stall_after")).toDouble(-1));
    reply.range_shift = static_cast<qint64>(object.value(QLatin1String("range_shift")).toDouble(0));
    reply.redirect_host = object.value(QLatin1String("redirect_host")).toString().toLatin1();
    reply.chunk_bytes = object.value(QLatin1String("chunk_bytes")).toInt(0);
    reply.chunk_delay_ms = object.value(QLatin1String("chunk_delay_ms")).toInt(0);
    reply.zip_entries = object.value(QLatin1String("zip_entries")).toInt(0);
    reply.zip_entry_bytes = static_cast<qint64>(object.value(QLatin1String("zip_entry_bytes")).toDouble(0));
    return reply;
}

}  // namespace

bool Scenario::Load(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the scenario ") + path;
        return false;
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse_error);
    if (!document.isObject()) {
        error = QStringLiteral("the scenario is no JSON object: ") + parse_error.errorString();
        return false;
    }
    const QJsonObject root = document.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        QList<StandinReply> replies;
        // A value that is not an array gives an empty list, which Next passes over.
        for (const QJsonValue& entry : it.value().toArray()) {
            replies.append(ParseReply(entry.toObject()));
        }
        scripts_.insert(it.key(), replies);
    }
    return true;
}

std::optional<StandinReply> Scenario::Next(const QString& method, const QString& path) {
    const QString with_method = method + QLatin1Char(' ') + path;
    QString best;
    for (auto it = scripts_.constBegin(); it != scripts_.constEnd(); ++it) {
        const bool matches = path.startsWith(it.key()) || with_method.startsWith(it.key());
        // The method counts towards the length: for a POST, "POST /utils/" (12 characters) beats
        // "/utils/" (7). Used-up scripts are skipped, so a shorter prefix with replies left takes
        // over. An empty key cannot win, since its size does not exceed that of the empty `best`.
        if (matches && it.key().size() > best.size() && !it.value().isEmpty()) {
            best = it.key();
        }
    }
    if (best.isEmpty()) {
        return std::nullopt;
    }
    // Taking the reply out is what moves the script on to its next entry.
    return scripts_[best].takeFirst();
}

}  // namespace quorvel::standin
