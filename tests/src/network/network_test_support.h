#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

#include "web_standin.h"

namespace quorvel {
class UserAccount;
}

namespace quorvel::test {

// The process's account, which the login calls fill.
UserAccount* Account();

// Made once per test program: its authority is trusted for 127.0.0.1 and its
// signing key is the open-API key the editor is pointed at.
const standin::TestPki& SharedPki();

// A stand-in on a free port with the given scripted replies, and the editor's
// four base settings pointed at it (product, open and web API; app id and key).
class StandinScope {
public:
    explicit StandinScope(const QJsonObject& scenario = {}, const QStringList& arguments = {});
    ~StandinScope();
    bool Started() const { return started_; }
    standin::WebStandin& standin() { return standin_; }

private:
    standin::WebStandin standin_;
    bool started_ = false;
};

// The Range header of each request for a file ("/files…"), in order; "" for none.
QStringList RangeHeaders(StandinScope& scope);

// A scenario entry: these replies, in order, for paths beginning with `prefix`.
QJsonObject Script(const QString& prefix, const QJsonArray& replies);

// The reply signals of the bus, recorded on the GUI thread as they arrive queued:
// name → argument lists, in arrival order.
class ReplyRecorder : public QObject {
public:
    ReplyRecorder();
    QList<QVariantList> Of(const QString& signal) const;
    int Total() const { return static_cast<int>(order_.size()); }
    QStringList Order() const { return order_; }

private:
    void Add(const QString& signal, const QVariantList& arguments);
    QMultiMap<QString, QVariantList> replies_;
    QStringList order_;
};

// Runs the event loop until `recorder` holds `count` replies; false on time-out.
bool AwaitReplies(const ReplyRecorder& recorder, int count, int timeout_ms = 10000);

// The run log written since the object was made.
class LogWatch {
public:
    LogWatch();
    QString Text() const;

private:
    qint64 start_ = 0;
};

// Releases every provider and makes the settings and network providers again.
void RestartProviders();

}  // namespace quorvel::test
