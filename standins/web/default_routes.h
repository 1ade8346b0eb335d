#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "http_message.h"
#include "job_service.h"
#include "standin_reply.h"

namespace quorvel::standin {

// The tokens the stand-in hands out by default. Tests look for them in logs,
// where none may appear.
inline constexpr char kAnonymousToken[] = "standin-anonymous-token-71e2a9";
inline constexpr char kCorvaneAccessToken[] = "standin-corvane-access-2b7e41";
inline constexpr char kCorvaneRefreshToken[] = "standin-corvane-refresh-c4d0f3";
inline constexpr char kProductAccessToken[] = "standin-product-access-5f1c88";
inline constexpr char kProductRefreshToken[] = "standin-product-refresh-93ad17";
inline constexpr char kUnionId[] = "standin-union-0001";
inline constexpr char kProduceId[] = "standin-produce-0001";
// The singer a new work starts with, so a run against the stand-in renders.
inline constexpr char kDefaultSingerId[] = "f532206c-47de-4103-9017-cbb91b3f9366";

// A 16-bit mono 8 kHz WAV of `frames` frames (2000: a quarter second) of a
// square tone, its pitch by `period`.
QByteArray ShortWav(int period, int frames = 2000);

// The bytes of a served file of `size` bytes (the same for every name; "?seed=K"
// makes another file of that size, so two addresses can serve different bodies).
// Inline, so a road can know the digest of a package it has the stand-in offer.
inline QByteArray DownloadBody(qint64 size, int seed = 0) {
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        body[i] = static_cast<char>((i * 31 + 7 + qint64(seed) * 101) & 0xff);
    }
    return body;
}

// The happy-path answer of each path the stand-in serves; 404 for the rest.
// Download paths take the file's size as "?size=N" (and its bytes' seed as "&seed=K"):
//   /files/<name>           Content-Length, Accept-Ranges, "Range: bytes=N-" → 206
//   /files-plain/<name>     no range support: always the whole body
//   /files-slow/<name>      like /files/, sent in 16 KiB chunks 20 ms apart
//   /files-redirect/<name>  302 to the same file over http://
//   /banner/<name>          the news events' pictures and project package
//   /singer-files/<name>    the catalogue singers' pictures and samples
//   /artist/<key>           a catalogue singer's artist page
// A job's status (GET /utils/) goes 404, 202, then 200 per file_hash once the
// job on the uploaded file (POST /utils/, JobService) is done, 500 when it failed;
// the results lie under /results/.
// GET /union/login/?redirect=R (the browser login page) answers 302 to
// R + "?token=<music access>&refresh=<music refresh>" for a loopback http R.
class DefaultRoutes {
public:
    StandinReply Reply(const HttpMessage& request);

    // The phone: a QR key's polls answer 801 (waiting) unless scanning is on;
    // then the first `polls` answer 801, the next 802 (scanned) and the later
    // ones 803 with the stand-in user's token pair. Negative: never scanned.
    void SetAutoScanAfter(int polls) { auto_scan_after_ = polls; }
    // The "host:port" every endpoint of the internal server list names.
    void SetSynthesisEndpoint(const QString& endpoint) { synthesis_endpoint_ = endpoint; }

private:
    StandinReply File(const HttpMessage& request, bool ranges, bool slow) const;
    StandinReply TaskStatus(const HttpMessage& request);
    StandinReply Upload(const HttpMessage& request);
    StandinReply QrKey(const HttpMessage& request);
    StandinReply QrResult(const HttpMessage& request);
    StandinReply BrowserLogin(const HttpMessage& request);

    JobService jobs_;
    QHash<QString, int> task_polls_;
    QHash<QString, int> qr_polls_;
    int auto_scan_after_ = -1;
    // A closed port unless told otherwise: choosing the server then fails visibly.
    QString synthesis_endpoint_ = QStringLiteral("127.0.0.1:1");
};

}  // namespace quorvel::standin
