#pragma once

#include <QPointer>

#include "models/service/module_manager_interface.h"

namespace quorvel {

class HomeWidget;

// The home module: sets up the start page it is given and shows it when the home
// hub asks. Once the page is first painted it brings up the audio engine; without
// a sound output the page goes, an error box says why and the program quits.
class HomeManager : public ModuleManagerInterface {
    Q_OBJECT
public:
    // The longest the engine waits for the page's first paint after its first show.
    static constexpr int kEngineStartBoundMs = 500;

    HomeManager();

    void SetWidget(QWidget* widget) override;
    HomeWidget* Widget() const { return widget_; }

    static ModuleManagerInterface* Create() { return new HomeManager(); }

public slots:
    void SlShowHomePage();

private:
    void StartAudioEngine();

    QPointer<HomeWidget> widget_;
    bool engine_asked_ = false;
    bool engine_started_ = false;
};

}  // namespace quorvel
