#pragma once

#include <QPointer>

#include "models/service/module_manager_interface.h"

namespace quorvel {

class HomeWidget;

// The home module: sets up the start page it is given and shows it when the home
// hub asks. The first show brings up the audio engine before the page; without a
// sound output the program quits instead.
class HomeManager : public ModuleManagerInterface {
    Q_OBJECT
public:
    HomeManager();

    void SetWidget(QWidget* widget) override;
    HomeWidget* Widget() const { return widget_; }

    static ModuleManagerInterface* Create() { return new HomeManager(); }

public slots:
    void SlShowHomePage();

private:
    QPointer<HomeWidget> widget_;
    bool engine_started_ = false;
};

}  // namespace quorvel
