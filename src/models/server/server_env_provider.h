#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// Names the two remote endpoints. The built-in addresses are placeholders that
// never resolve; a deployment (or a developer running the local stand-ins) points
// them elsewhere with the environment variables QUORVEL_SYNTHESIS_URL and
// QUORVEL_API_URL, or the settings "server"/"server_synthesis_address" and
// "server"/"server_api_base_url" in setting.ini. The environment wins.
class ServerEnvProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char kBuiltInGrpcHostPort[] = "synthesis.invalid:443";
    static constexpr const char kBuiltInApiBaseUrl[] = "https://api.quorvel.invalid";

    // "host:port" of the synthesis service. Safe from any thread.
    QString DefaultGrpcHostPort() const;
    // "https://…" origin without a trailing slash. Safe from any thread.
    QString DefaultApiBaseUrl() const;
    // The host part of DefaultGrpcHostPort, for the diagnosis ping.
    QString GrpcHost() const;

    void Reset();

signals:
    void grpcHostPortChanged(QString newHostPort);

private:
    int environment_ = 0;
    QString rendering_address_;
    QString api_base_url_;
};

}  // namespace quorvel
