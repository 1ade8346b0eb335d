/*
 * Runs two child programs for tests: a script that fills a temporary folder with keys and
 * certificates, and an HTTPS server started with those files. Start writes the scenario into a new
 * folder, passes the paths on the command line and takes the port from the child; the requests are
 * read back from a JSON-lines file in that folder. The key set has to be made before Start and
 * must outlive the WebStandin, which holds only a reference to it.
 */
#include "web_standin.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "standin_process.h"

namespace quorvel::standin {

namespace {
constexpr int kPkiTimeoutMs = 60000;
constexpr char kIdleTimeoutSeconds[] = "300";
}  // namespace

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// full type to delete it.
TestPki::TestPki() = default;
TestPki::~TestPki() = default;

bool TestPki::Make() {
    folder_ = std::make_unique<QTemporaryDir>();
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(QUORVEL_WEB_STANDIN_PKI_SCRIPT), {folder_->path()});
    // The wait also fails if the script never started, so the exit status and code count only
    // after a real finish.
    if (!folder_->isValid() || !script.waitForFinished(kPkiTimeoutMs) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0) {
        std::fprintf(stderr, "TestPki: make-test-pki failed\n");
        return false;
    }
    return true;
}

// Before Make there is no folder, and the path comes back empty.
QString TestPki::File(const char* name) const {
    return folder_ ? folder_->filePath(QLatin1String(name)) : QString();
}

WebStandin::WebStandin(const TestPki& pki) : pki_(pki) {}

WebStandin::~WebStandin() { Stop(); }

QString WebStandin::ProgramPath() { return QStringLiteral(QUORVEL_WEB_STANDIN_PATH); }

QString WebStandin::BaseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

bool WebStandin::Start(const QJsonObject& scenario, const QStringList& arguments) {
    Stop();
    // Replacing the folder deletes the previous one, and an earlier run's record with it.
    folder_ = std::make_unique<QTemporaryDir>();
    QFile scenario_file(folder_->filePath(QStringLiteral("scenario.json")));
    if (!folder_->isValid() || !scenario_file.open(QIODevice::WriteOnly) ||
        scenario_file.write(QJsonDocument(scenario).toJson()) < 0) {
        std::fprintf(stderr, "WebStandin: cannot write the scenario\n");
        return false;
    }
    // Closing flushes the buffered JSON to disk before the child opens it.
    scenario_file.close();
    process_ = std::make_unique<QProcess>();
    // Port 0 lets the system choose a free port; a returned 0 means the start failed.
    port_ = StartAndReadPort(*process_, ProgramPath(),
                             QStringList{"--port", "0", "--cert", pki_.ServerCertificate(), "--key", pki_.ServerKey(),
                                         "--openapi-public-key", pki_.AppPublicKey(), "--record",
                                         folder_->filePath(QStringLiteral("requests.jsonl")), "--scenario",
                                         scenario_file.fileName(), "--idle-timeout", kIdleTimeoutSeconds} +
                                 arguments,
                             "WebStandin");
    if (port_ == 0) {
        process_.reset();
        return false;
    }
    return true;
}

// The folder stays, so Requests still works after the child has gone.
void WebStandin::Stop() {
    if (process_) {
        StopProcess(*process_);
        process_.reset();
    }
}

QList<QJsonObject> WebStandin::Requests() const {
    return folder_ ? ReadJsonLines(folder_->filePath(QStringLiteral("requests.jsonl"))) : QList<QJsonObject>();
}

QList<QJsonObject> WebStandin::RequestsTo(const QString& prefix) const {
    QList<QJsonObject> matching;
    for (const QJsonObject& request : Requests()) {
        if (request.value(QLatin1String("path")).toString().startsWith(prefix)) {
            matching.append(request);
        }
    }
    return matching;
}

// Headers are stored as [name, value] pairs; the first match wins when a name repeats.
QString RecordedHeader(const QJsonObject& request, const QString& name) {
    for (const QJsonValue& header : request.value(QLatin1String("headers")).toArray()) {
        const QJsonArray pair = header.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            return pair.at(1).toString();
        }
    }
    return QString();
}

}  // namespace quorvel::standin
