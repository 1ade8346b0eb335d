#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// Names the remote endpoints and the open-API credentials. The built-in values are
// placeholders that never resolve; a deployment (or a developer running the local
// stand-ins) sets them with environment variables or the settings of group
// "server" in setting.ini, and the environment wins:
//   QUORVEL_SYNTHESIS_URL      server_synthesis_address   synthesis service
//   QUORVEL_API_URL            server_api_base_url        product API
//   QUORVEL_OPENAPI_URL        server_openapi_url         music service's open API
//   QUORVEL_WEB_API_URL        server_web_api_url         music service's web API
//   QUORVEL_OPENAPI_APP_ID     server_openapi_app_id      open-API application id
//   QUORVEL_OPENAPI_KEY_FILE   server_openapi_key_file    its private key (PEM file)
class ServerEnvProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char kBuiltInGrpcHostPort[] = "synthesis.invalid:443";
    static constexpr const char kBuiltInApiBaseUrl[] = "https://api.quorvel.invalid";
    static constexpr const char kBuiltInOpenApiBaseUrl[] = "https://openapi.quorvel.invalid";
    static constexpr const char kBuiltInWebApiBaseUrl[] = "https://web.quorvel.invalid";

    // "host:port" of the synthesis service. Safe from any thread.
    QString DefaultGrpcHostPort() const;
    // "https://…" origin without a trailing slash. Safe from any thread.
    QString DefaultApiBaseUrl() const;
    // The music service's two base URLs, alike.
    QString OpenApiBaseUrl() const;
    QString WebApiBaseUrl() const;
    // Empty unless configured: no id and no key are built in.
    QString OpenApiAppId() const;
    QString OpenApiKeyFile() const;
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
