#pragma once

#include <QObject>

namespace quorvel {

// The base of every presenter. A view creates its presenter in its constructor
// and calls InitSn at once.
class BasePresenterInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BasePresenterInterface() override = default;

    // The first-load hook; most presenters have nothing to load.
    virtual void LoadData() {}
    // Connects the presenter to the hubs and providers.
    virtual void InitSn() = 0;
};

}  // namespace quorvel
