#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTemporaryDir>

#include "../core/support/core_test_support.h"
#include "models/log/mask_secret.h"
#include "models/network/http/download_part.h"
#include "models/network/http/download_transfer.h"
#include "models/network/http/form_encoding.h"
#include "models/network/http/http_client.h"
#include "models/network/http/tls_policy.h"
#include "network_test_support.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

// Runs one request on a client of the test thread and collects the handler calls.
struct Outcome {
    QList<HttpResult> successes;
    QList<HttpResult> failures;
    // Counts both kinds of handler together, so a test can demand exactly one call and catch a
    // request that both fails and succeeds.
    int Calls() const { return static_cast<int>(successes.size() + failures.size()); }
};

// The handlers capture outcome by reference, so the caller must keep it alive for as long as the
// client may still call them.
void Send(HttpClient& client, HttpRequest request, Outcome& outcome) {
    request.OnSuccess([&outcome](const HttpResult& result) { outcome.successes.append(result); })
        .OnFailure([&outcome](const HttpResult& result) { outcome.failures.append(result); });
    client.Execute(request);
}

// Returns after the first handler call or after wait_ms, whichever comes first. When the wait runs
// out both lists are empty, so callers check a list's size before they index it. The client is
// local and ends with this call, so a second, later handler call can't be seen here.
Outcome Fetch(HttpRequest request, int wait_ms = 10000) {
    HttpClient client;
    Outcome outcome;
    Send(client, std::move(request), outcome);
    test::WaitUntil([&outcome] { return outcome.Calls() > 0; }, wait_ms);
    return outcome;
}

// A percent sign followed by two hex digits passes through with its case kept, as "%2B%3d" shows.
// A percent sign without them is escaped itself: "100%" becomes "100%25" and "%zz" becomes
// "%25zz". Spaces turn into "%20", not "+", and "中" is escaped as its three UTF-8 bytes.
TEST(FormEncodingTest, EveryValueDecodesOnceToItselfAndEscapesStayEscapes) {
    const struct {
        const char* value;
        const char* encoded;
    } cases[] = {
        {"a+b", "a%2Bb"},
        {"k&v=w", "k%26v%3Dw"},
        {"two words", "two%20words"},
        {"\"quoted\" 'single'", "%22quoted%22%20%27single%27"},
        {"line\nbreak\r", "line%0Abreak%0D"},
        {"Az09-._~", "Az09-._~"},
        {"%2B%3d", "%2B%3d"},  // escapes already present
        {"100%", "100%25"},
        {"%zz", "%25zz"},
        {"中", "%E4%B8%AD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeFormValue(QString::fromUtf8(c.value)), QByteArray(c.encoded)) << c.value;
    }
    // Fields are given as b, a, c and come out sorted by key, and the number 3 is written as text.
    // The separators "=" and "&" stay bare because only the fields are escaped.
    EXPECT_EQ(EncodeFormBody({{"b", "2"}, {"a", "x y"}, {"c", 3}}), QByteArray("a=x%20y&b=2&c=3"));
}

// Text after the last slash becomes "***", and a query shrinks to "?" and an ellipsis. With no
// slash the whole text counts as the last segment, so a bare token is hidden too. An address that
// ends in a slash still gains "***", which makes it look the same as one with a token there.
TEST(RedactionTest, UrlsLoseTheirLastSegmentAndQuery) {
    const QString ellipsis = QString(QChar(0x2026));
    const struct {
        QString url;
        QString redacted;
    } cases[] = {
        {"no-slash-token", "***"},
        {"", "***"},
        {"https://h.example/union/login/", "https://h.example/union/login/***"},
        {"https://h.example/union/login/secret", "https://h.example/union/login/***"},
        {"https://h.example/a/b?sig=1&x=2", "https://h.example/a/***?" + ellipsis},
        {"token?x", "***?" + ellipsis},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedactUrl(c.url), c.redacted) << qPrintable(c.url);
    }
    EXPECT_EQ(RedactedLength(QString()), "<redacted len=0>");
    // The length counts characters, not bytes: "中ab" is five bytes in UTF-8 but reports 3.
    EXPECT_EQ(RedactedLength(QStringLiteral("中ab")), "<redacted len=3>");
    EXPECT_EQ(MaskSecret(QString()), "<empty>");
    EXPECT_EQ(MaskSecret(QStringLiteral("x")), "***");
}

TEST(HttpClientTest, SendsHeadersAndAnIndentedJsonBody) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    HttpRequest request(HttpRequest::Method::kPost, scope.standin().BaseUrl() + "/api/v1/quorvel/bilog");
    request.SetHeaders({{"X-Number", 43}, {"X-Text", "a b"}}).SetJsonBody(QJsonObject{{"k", "v"}});
    const Outcome outcome = Fetch(request);
    ASSERT_EQ(outcome.successes.size(), 1);
    EXPECT_EQ(outcome.successes[0].status, 200);
    // value(0) gives an empty object when no request was recorded, so the checks below fail
    // instead of reading past the list.
    const QJsonObject seen = scope.standin().RequestsTo("/api/v1/quorvel/bilog").value(0);
    EXPECT_EQ(standin::RecordedHeader(seen, "X-Number"), "43");
    EXPECT_EQ(standin::RecordedHeader(seen, "X-Text"), "a b");
    EXPECT_EQ(standin::RecordedHeader(seen, "Content-Type"), "application/json");
    // The expected text is Qt's indented JSON form, with four spaces and a final newline, so a
    // switch to the compact form fails here.
    EXPECT_EQ(seen.value("body").toString(), "{\n    \"k\": \"v\"\n}\n");
}

TEST(HttpClientTest, ATimeOutIsOneFailureWithStatusZeroEvenWithTheAnswerUnderWay) {
    StandinScope scope(Script("/slow", {QJsonObject{{"status", 200}, {"body", "late"}, {"delay_ms", 1500}}}));
    ASSERT_TRUE(scope.Started());
    HttpClient client;
    Outcome outcome;
    HttpRequest request(HttpRequest::Method::kGet, scope.standin().BaseUrl() + "/slow");
    Send(client, request.SetTimeout(300), outcome);
    // The condition is never true, so this waits the full 2500 ms. The time-out falls at 300 ms
    // and the delayed answer at 1500 ms, so a second handler call caused by the late answer would
    // be counted below. Fetch would return at the first call and miss it.
    test::WaitUntil([] { return false; }, 2500);
    ASSERT_EQ(outcome.Calls(), 1);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures[0].status, 0);
    EXPECT_FALSE(outcome.failures[0].error.isEmpty());
    EXPECT_TRUE(outcome.failures[0].timed_out);
}

// The limit is the request's: a body one byte over it fails, one at it passes, an
// endless one fails as soon as the limit is passed; error bodies are bound alike.
TEST(HttpClientTest, AReplyPastItsLimitFailsTheRequest) {
    // The last case answers with status 500 and 5000 bytes against a limit of 1000, and the
    // expected error is the one about size, not about the status.
    const struct {
        const char* name;
        QJsonObject reply;
        qint64 limit;
        bool passes;
    } cases[] = {
        {"at the limit", {{"body_bytes", 1000}}, 1000, true},
        {"one byte over", {{"body_bytes", 1001}}, 1000, false},
        {"endless", {{"endless", true}}, 100000, false},
        {"failure body over", {{"status", 500}, {"body_bytes", 5000}}, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(Script("/big", {c.reply}));
        ASSERT_TRUE(scope.Started());
        HttpRequest request(HttpRequest::Method::kGet, scope.standin().BaseUrl() + "/big");
        const Outcome outcome = Fetch(request.SetMaxReplyBytes(c.limit).SetTimeout(5000));
        ASSERT_EQ(outcome.Calls(), 1);
        if (c.passes) {
            ASSERT_EQ(outcome.successes.size(), 1);
            EXPECT_EQ(outcome.successes[0].body.size(), c.limit);
        } else {
            ASSERT_EQ(outcome.failures.size(), 1);
            // A reply over its limit hands on none of the bytes already received.
            EXPECT_TRUE(outcome.failures[0].body.isEmpty());
            // Tells the limit apart from the 5000 ms time-out, which would also end the endless
            // reply with a failure.
            EXPECT_FALSE(outcome.failures[0].timed_out);
            EXPECT_TRUE(outcome.failures[0].error.startsWith(QStringLiteral("reply larger than %1 bytes").arg(c.limit)))
                << qPrintable(outcome.failures[0].error);
        }
    }
}

TEST(ReplyExcerptTest, AtMostTheFirst200CharactersAndAnEllipsis) {
    const QString ellipsis = QString(QChar(0x2026));
    EXPECT_EQ(ReplyExcerpt(QString(200, 'a')), QString(200, 'a'));
    EXPECT_EQ(ReplyExcerpt(QString(201, 'a')), QString(200, 'a') + ellipsis);
    // A character outside the basic plane is never cut in half.
    const QString wide = QString(199, 'a') + QString::fromUtf8("😀") + "tail";
    EXPECT_EQ(ReplyExcerpt(wide), QString(199, 'a') + ellipsis);
}

TEST(HttpClientTest, HttpErrorsFailWithTheirStatusAndTheAddressRedacted) {
    // The scripted path ends at the slash, while the request adds a token after it, which must not
    // show up in the error text.
    StandinScope scope(Script("/union/login/", {QJsonObject{{"status", 403}, {"body", "no"}}}));
    ASSERT_TRUE(scope.Started());
    const QString url = scope.standin().BaseUrl() + "/union/login/secret-token-value";
    const Outcome outcome = Fetch(HttpRequest(HttpRequest::Method::kGet, url));
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.successes.size(), 0);
    EXPECT_EQ(outcome.failures[0].status, 403);
    EXPECT_FALSE(outcome.failures[0].error.isEmpty());
    EXPECT_FALSE(outcome.failures[0].error.contains("secret-token-value")) << qPrintable(outcome.failures[0].error);
}

TEST(HttpClientTest, OnlyHttpsIsFetched) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    for (const QString& url : {QString("http://127.0.0.1:%1/account/refresh").arg(scope.standin().Port()),
                               QString("ftp://127.0.0.1/x"), QString("not a url")}) {
        const Outcome outcome = Fetch(HttpRequest(HttpRequest::Method::kGet, url));
        EXPECT_EQ(outcome.failures.size(), 1) << qPrintable(url);
        EXPECT_EQ(outcome.successes.size(), 0);
    }
    EXPECT_TRUE(scope.standin().Requests().isEmpty());
}

TEST(HttpClientTest, ACertificateOfAnotherAuthorityFails) {
    standin::TestPki other;
    ASSERT_TRUE(other.Make());
    standin::WebStandin foreign(other);
    ASSERT_TRUE(foreign.Start());
    const Outcome outcome = Fetch(HttpRequest(HttpRequest::Method::kGet, foreign.BaseUrl() + "/account/refresh"));
    EXPECT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.successes.size(), 0);
    // Status 0 means that no HTTP answer was received: the TLS handshake fails before a request
    // can be sent.
    EXPECT_EQ(outcome.failures[0].status, 0);
}

// Stopped as its launcher stops it, with TERM, the stand-in takes the folder of
// its jobs' files with it: every test's stand-in had left one behind.
TEST(WebStandinTest, AStoppedStandinLeavesNoFolderBehind) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // qgetenv returns an empty value both for an unset and for an empty variable, so this flag is
    // needed to restore the right one of the two.
    const bool had_tmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toUtf8());
    standin::WebStandin standin(test::SharedPki());
    const bool started = standin.Start();
    // TMPDIR is put back before the result of Start is asserted, because a failed ASSERT leaves
    // the test at once and would let later tests run with a folder that is gone.
    had_tmpdir ? qputenv("TMPDIR", tmpdir) : qunsetenv("TMPDIR");
    ASSERT_TRUE(started);
    const auto standin_folders = [&] {
        return QDir(temporary.path()).entryList({QStringLiteral("web-standin-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(standin_folders().size(), 1);
    standin.Stop();
    EXPECT_TRUE(standin_folders().isEmpty()) << qPrintable(standin_folders().join(QLatin1Char(' ')));
}

TEST(HttpClientTest, NoHandlerRunsOnceTheClientIsGone) {
    StandinScope scope(Script("/slow", {QJsonObject{{"delay_ms", 500}}}));
    ASSERT_TRUE(scope.Started());
    // Declared outside the block so that it outlives the client, and a handler call after the
    // client's end would still be counted.
    Outcome outcome;
    {
        HttpClient client;
        Send(client, HttpRequest(HttpRequest::Method::kGet, scope.standin().BaseUrl() + "/slow"), outcome);
        test::WaitUntil([&scope] { return !scope.standin().Requests().isEmpty(); });
    }
    // Waits 1000 ms, well past the 500 ms delay, to give a stray handler call time to arrive.
    test::WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(outcome.Calls(), 0);
}

// The editor quits while a result comes into a folder of the person's choosing:
// the part of it goes with the client, as no later download takes it up there;
// a part in a folder of our own stays for the next download to resume.
TEST(HttpClientTest, AClientGoneMidDownloadLeavesNoPartInAPersonsFolder) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    const QString url = scope.standin().BaseUrl() + "/files-slow/v.wav?size=400000";
    // kKeep stands for the person's folder, where the part must vanish, and kReplace for our own,
    // where it must stay.
    for (const ExistingFile existing : {ExistingFile::kKeep, ExistingFile::kReplace}) {
        SCOPED_TRACE(existing == ExistingFile::kKeep ? "the person's folder" : "our own folder");
        QTemporaryDir folder;
        const QString part = DownloadPart::PathFor(QUrl(url), folder.filePath("song_vocals.wav"));
        {
            HttpClient client;
            bool ended = false;
            DownloadHandlers handlers;
            handlers.success = [&ended](const QString&) { ended = true; };
            handlers.failure = [&ended](const QString&) { ended = true; };
            client.Download(url, folder.filePath("song_vocals.wav"), std::move(handlers), DownloadLimits(), existing);
            // Waits until the part holds some bytes, so the client is destroyed in the middle of
            // the transfer. The check after it makes sure that the slow download hasn't already
            // finished or failed.
            ASSERT_TRUE(test::WaitUntil([&part] { return QFileInfo(part).size() > 0; }, 10000));
            ASSERT_FALSE(ended);
        }
        EXPECT_EQ(QFileInfo::exists(part), existing == ExistingFile::kReplace);
        // The final name must not appear in either case, since the download never completed.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("song_vocals.wav")));
    }
}

}  // namespace
}  // namespace quorvel
