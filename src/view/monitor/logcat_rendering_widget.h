#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace quorvel {

class Ui_LogcatRenderingWidget;

// A window that follows the rendering log as it is written, newest line in view.
// Connect ToolsModuleService::SnSendRenderingLog to the slot with the automatic
// connection type: the lines come from whatever thread writes them.
class LogcatRenderingWidget : public QWidget {
    Q_OBJECT
public:
    // The view starts a fresh page once it holds more than this.
    static constexpr int kMaxShownCharacters = 4096;

    LogcatRenderingWidget();
    ~LogcatRenderingWidget() override;

public slots:
    void SlReceiveRenderingLog(QString log);

private:
    std::unique_ptr<Ui_LogcatRenderingWidget> ui_;
};

}  // namespace quorvel
