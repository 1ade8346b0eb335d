#pragma once

#include <QWidget>

#include <memory>

namespace quorvel {

struct DebugServerInfo;
class Ui_ItemInternalServer;

// One row of the server choice: a check box, the server's description and the
// endpoints it offers (an endpoint it lacks is hidden).
class ItemInternalServer : public QWidget {
    Q_OBJECT
public:
    ItemInternalServer(std::shared_ptr<DebugServerInfo> server, QWidget* parent = nullptr);
    ~ItemInternalServer() override;

    const std::shared_ptr<DebugServerInfo>& server() const { return server_; }
    void SetChecked(bool checked);

signals:
    void SlInternalItemCheck(std::shared_ptr<quorvel::DebugServerInfo> check_item);

public slots:
    void InitUI();
    void check();

private:
    std::unique_ptr<Ui_ItemInternalServer> ui_;
    std::shared_ptr<DebugServerInfo> server_;
};

}  // namespace quorvel
