// The online road. A new user logs in through the browser: the "browser" is an
// xdg-open of the road's own, first on PATH, that fetches the login page from
// the web stand-in with curl and follows its redirect to the editor's callback.
// Then the network diagnosis in the editor. A second run is offered build 44;
// "立即更新" ends the editor and the same opener receives the verified package.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "default_routes.h"
#include "road_fixture.h"

namespace quorvel::road {
namespace {

// Counts from the editor's end: the opener is a process of its own and may write its record a
// little later.
constexpr int kOpenerMs = 20000;
// The same size goes into the expected checksum, the offer's size and the download address; if one
// of them differed, the package would no longer match its checksum.
constexpr qint64 kPackageBytes = 65536;
// Used twice: as the scenario's key for the scripted answers, and to recognise polls among the
// recorded requests.
const char kQrPoll[] = "/openapi/music/basic/oauth2/device/login/qrcode/get";

class OnlineRoad : public RoadFixture {
protected:
    // Puts the running test's name into the folder suffix, so the two tests do not share a suffix.
    // The test is already the current one when its fixture is constructed.
    OnlineRoad() {
        folder_suffix_ = QStringLiteral("-") +
                         QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void SetUp() override {
        // The base goes first, since the paths below are built on run_. A fatal assertion in SetUp
        // keeps the test body from running.
        RoadFixture::SetUp();
        const QString bin = run_ + QStringLiteral("/bin");
        opened_ = run_ + QStringLiteral("/opened.txt");
        ASSERT_TRUE(QDir().mkpath(bin));
        // Records what it is asked to open; a web address it fetches as a browser
        // would, following the redirect.
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The argument is recorded before anything is fetched, so an address counts as opened even
        // if curl fails. Anything but a web address, such as the path of a downloaded package, is
        // recorded and nothing more. The -L option carries the login on, as the redirect leads to
        // the editor's callback.
        opener.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$1\" >> '%1'\n"
                                    "case \"$1\" in\n"
                                    "  http://*|https://*)\n"
                                    "    exec curl -sS -L --max-time 20 --cacert \"$QUORVEL_LOOPBACK_CA_FILE\" "
                                    "-o /dev/null \"$1\" ;;\n"
                                    "esac\n")
                         .arg(opened_)
                         .toUtf8());
        opener.close();
        // Without the execute permission the search along PATH would pass over this script.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The road's own folder leads, so its xdg-open is found before the system's; the old PATH
        // follows, because the script itself still needs curl.
        extra_environment_.insert(QStringLiteral("PATH"),
                                  bin + QLatin1Char(':') + QProcessEnvironment::systemEnvironment().value("PATH"));
    }

    // Writes the scripted answers, keyed by request path, and names the file in the environment.
    // Both tests call it before OpenDisplayAndEditor, so that the variable is in place when the
    // processes are set up.
    void UseScenario(const QJsonObject& scenario) {
        const QString path = run_ + QStringLiteral("/scenario.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(scenario).toJson());
        extra_environment_.insert(QStringLiteral("QUORVEL_WEB_SCENARIO"), path);
    }

    // One entry for each call of the opener, in order. No file yet means that nothing was opened,
    // which lets the update test poll this while it waits.
    QStringList Opened() const {
        QFile file(opened_);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Reads the request log, one JSON object a line, and keeps its order, which the check for
    // polls after the login relies on. The empty piece after the last newline is skipped.
    QList<QJsonObject> WebRequests() const {
        QList<QJsonObject> requests;
        QFile file(run_ + QStringLiteral("/web-requests.jsonl"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    requests.append(QJsonDocument::fromJson(line).object());
                }
            }
        }
        return requests;
    }

    QString opened_;
};

TEST_F(OnlineRoad, BrowserLoginThenDiagnosis) {
    // The QR code is never scanned: only the browser can log the user in.
    QJsonArray waiting;
    // Every scripted answer says the code is still waiting to be scanned (等待扫码), so a login that
    // succeeds must have come through the browser.
    for (int i = 0; i < 200; ++i) {
        waiting.append(QJsonObject{
            {"body", QJsonObject{{"code", 200}, {"data", QJsonObject{{"status", 801}, {"msg", "等待扫码"}}}}}});
    }
    UseScenario({{QString::fromLatin1(kQrPoll), waiting}});
    if (!OpenDisplayAndEditor()) {
        return;
    }
    Step(1, "start", [&] { StartAtHomePage(); });
    Step(2, "browser-login", [&] {
        OpenQrLogin();
        WaitForActiveWindow(QStringLiteral("quorvel__LoginDialog"));
        ClickWidget(QStringLiteral("phone_login_button"));
        WaitForWindow(QStringLiteral("quorvel__LoginNewDialog"));
        // The login is awaited first and the closing of its dialog second; the account button is
        // read after both, when the user's name should be in place.
        editor_->WaitFor(Line(QStringLiteral("^account refresh success is_user_request=true$")), kLoginMs,
                         QStringLiteral("the login"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__LoginNewDialog ")), kReactMs,
                         QStringLiteral("the browser login closing"));
        editor_->Mark();
        const QRect button = Where(QStringLiteral("widget login_btn_")).rect;
        if (!button.contains(Where(QStringLiteral("text Stand-in user")).rect)) {
            throw RoadFailure(QStringLiteral("the account button does not show the user's name"));
        }
    });
    Step(3, "create", [&] { CreateWork(); });
    Step(4, "diagnosis", [&] { RunNetworkDiagnosis(); });
    // Starts at a value the final check refuses, so an exit code that was never filled in cannot
    // pass for a clean end.
    int exit_code = -1;
    Step(5, "exit", [&] { CloseEditorWindow(&exit_code); });
    if (failed_) {
        return;
    }
    EXPECT_EQ(exit_code, 0);

    const QStringList opened = Opened();
    // Fatal, because the next check reads the first entry. A single entry also shows that the
    // button opened the browser just once.
    ASSERT_EQ(opened.size(), 1) << opened.join(QLatin1Char('\n')).toStdString();
    // The ports may vary from run to run and are matched as any digits. The redirect must lead
    // back to localhost, with a path of exactly 32 hex digits between slashes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^https://127\\.0\\.0\\.1:\\d+/union/login/"
                                                  "\\?redirect=http://localhost:\\d+/[0-9a-f]{32}/$"))
                    .match(opened[0])
                    .hasMatch())
        << opened[0].toStdString();
    // The login page was asked for once; after it the QR dialog polled no more.
    const QList<QJsonObject> requests = WebRequests();
    // Stays -1 until the login page's request is found, which also serves to notice a second one.
    // With the page at index 5, the loop further down checks the requests from 6 on.
    qsizetype login_page = -1;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (requests[i].value("path").toString() == QLatin1String("/union/login/") &&
            requests[i].value("query").toString().startsWith(QLatin1String("redirect="))) {
            EXPECT_EQ(login_page, -1) << "the login page was asked for twice";
            login_page = i;
        }
    }
    ASSERT_GE(login_page, 0) << "no request for the login page";
    for (qsizetype i = login_page + 1; i < requests.size(); ++i) {
        EXPECT_NE(requests[i].value("path").toString(), QLatin1String(kQrPoll)) << "a QR poll after the login";
    }
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";
}

TEST_F(OnlineRoad, UpdateHandsTheVerifiedPackageToTheOpener) {
    // Computed from the same generated body the download is meant to deliver, so the offer carries
    // a checksum the package can meet, and the file on disk is compared with it at the end.
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(standin::DownloadBody(kPackageBytes), QCryptographicHash::Md5).toHex());
    // Offers build 44 as an update that is not forced. Only %1 is filled in here; {{origin}} goes
    // into the scenario as it stands.
    const QJsonObject offer{
        {"forced", false},
        {"latest", QJsonObject{{"build_id", 44}, {"name", "1.2.6"}, {"os", "linux"}, {"architecture", "x86_64"},
                               {"package", ""}, {"channel", "standin"}, {"md5", md5},
                               {"release", QJsonObject{{"url", QStringLiteral("{{origin}}/files/Quorvel-1.2.6.zip?size=%1")
                                                                   .arg(kPackageBytes)},
                                                       {"date", "2026-12-01"}, {"size", kPackageBytes},
                                                       {"title", "Quorvel 1.2.6"}, {"content", "更快的合成。"}}}}},
        {"events", QJsonArray{}},
        {"ai_tag_url", ""},
        {"ai_tag_md5", ""},
    };
    UseScenario({{QStringLiteral("/version/update"), QJsonArray{QJsonObject{{"body", offer}}}}});
    if (!OpenDisplayAndEditor()) {
        return;
    }
    Step(1, "offer", [&] {
        // The editor is started directly, and the first thing awaited is the update dialog, not
        // the home page.
        editor_->Start();
        WaitForActiveWindow(QStringLiteral("quorvel__UpdateVersionDialog"), kStartMs);
    });
    int exit_code = -1;
    Step(2, "update", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("post_bt"));
        // The update has to end the editor by itself: nothing here closes its window, and the exit
        // code is checked after the steps.
        if (!editor_->WaitForExit(kExitMs, &exit_code)) {
            throw RoadFailure(QStringLiteral("the editor did not end after \"立即更新\""));
        }
        QElapsedTimer waited;
        waited.start();
        // The editor's end does not mean the opener has run, so its record is polled until an
        // entry appears or the time is up.
        while (Opened().isEmpty() && waited.elapsed() < kOpenerMs) {
            QThread::msleep(100);
        }
        if (Opened().isEmpty()) {
            throw RoadFailure(QStringLiteral("the opener never received the package"));
        }
    });
    if (failed_) {
        return;
    }
    EXPECT_EQ(exit_code, 0);
    // The file name is the last part of the download address without its ?size= query.
    const QString package = home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/app_update/Quorvel-1.2.6.zip");
    // Comparing the whole list requires a single call, made with the local path and not with the
    // web address.
    EXPECT_EQ(Opened(), QStringList{package});
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Hashes the file as it lies on disk after the editor has ended, so a package cut short or
    // removed on exit would fail here.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()), md5);
}

}  // namespace
}  // namespace quorvel::road
