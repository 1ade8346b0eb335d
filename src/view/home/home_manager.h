#pragma once

#include <QPointer>

#include "models/service/module_manager_interface.h"

namespace quorvel {

class HomeWidget;

// The home module: shows the start page when the home hub asks for it. The first
// show also brings up the audio engine; without a sound output the program quits.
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
