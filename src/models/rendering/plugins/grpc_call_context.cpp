/*
 * Prepares the gRPC client context that a synthesis step passes to its blocking call.
 * BuildGrpcClientContext takes the identity map from GrpcMetadataHeaders, copies it into the
 * context's metadata without the authorization entry, then adds the per-call values and the
 * deadline. The token is read from the shared UserAccount on each build, and no state is kept here
 * between calls.
 */
#include "models/rendering/plugins/grpc_call_context.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "ai/engine/fastspeech_stub.h"
#include "ai/engine/fragment_feature.h"
#include "models/account/user_account.h"
#include "util/app_identity.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

constexpr char kAuthorizationKey[] = "authorization";

bool CarriesPatternInfo(const QByteArray& step_name) {
    return step_name == "wr_request_base_meta_data_plugin" || step_name == "wr_request_rap_meta_data_plugin";
}

}  // namespace

QVariantMap GrpcMetadataHeaders() {
    QVariantMap headers;
    headers.insert(QString::fromLatin1(kAuthorizationKey),
                   QStringLiteral("Bearer ") + Singleton<UserAccount>::Instance()->refresh_token());
    headers.insert(QStringLiteral("platform-with-version"), QSysInfo::prettyProductName());
    headers.insert(QStringLiteral("architecture-abi"), QSysInfo::currentCpuArchitecture());
    headers.insert(QStringLiteral("application-version-code"), app_identity::kVersionCode);
    headers.insert(QStringLiteral("application-version-name"), QCoreApplication::applicationVersion());
    return headers;
}

std::unique_ptr<grpc::ClientContext> BuildGrpcClientContext(const QString& request_id, const QByteArray& step_name,
                                                            const FragmentFeature& fragment) {
    auto context = std::make_unique<grpc::ClientContext>();
    if (CarriesPatternInfo(step_name)) {
        // Base64 keeps the UTF-8 text within ASCII, which a metadata value needs when its key
        // lacks the "-bin" suffix: "é" is the bytes C3 A9 and is sent as "w6k=".
        context->AddMetadata("pattern-info", fragment.Text().toUtf8().toBase64().toStdString());
    }
    const QVariantMap headers = GrpcMetadataHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key() == QLatin1String(kAuthorizationKey)) {
            continue;
        }
        context->AddMetadata(it.key().toStdString(), it.value().toString().toStdString());
    }
    context->AddMetadata("trace-id", request_id.toStdString());
    context->AddMetadata("partner-id", "075");
    // The time runs from here, so whatever the caller does before starting the call, such as
    // building the request, uses up part of it.
    SetSynthesisCallDeadline(*context);
    return context;
}

}  // namespace quorvel
