#pragma once

#include <QMap>
#include <QString>
#include <memory>

#include "models/rendering/rendering_handler_interface.h"

namespace quorvel {

class AISinger;

// Request type 4: a user interruption (wr_error_code 1) or a task's failure.
// Stops the work, tells the user why, keeps the diagnosis report and the account
// token up to date, and escalates singer, account and sensitive-text notices on
// every third repetition of the same gRPC status.
class WRShutdownHandler : public RenderingHandlerInterface {
public:
    static constexpr int kUserInterrupt = 1;

    WRShutdownHandler();

    void handle(const QVariantMap& params, RenderingState& state) override;

    static int MapGrpcCode(int grpc_code);

private:
    void InitMessageTables();
    void StopStatisticsOnFailure(const PluginTable& plugins, const QVariantMap& params);
    QString HandleFailEvent(const QString& request_id, const QVariantMap& params, const WorkSnapshot* snapshot);

    QMap<int, QString> user_messages;
    QMap<int, QString> extra_notices;
    QMap<int, int> repeat_counts;
    int repeat_threshold = 3;
};

// The singer of the failed fragment's track as the last rendered snapshot
// holds it, or null.
std::shared_ptr<AISinger> FindSingerOfFragment(const FragmentFeature& fragment, const WorkSnapshot* snapshot);

}  // namespace quorvel
