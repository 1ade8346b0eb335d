#pragma once

#include <QObject>

namespace quorvel {

// Base of every provider. A threaded provider does its set-up in SlThreadInit,
// which runs on its own thread when that thread starts; SnRelease makes it go.
class ModelProviderInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void SnRelease();

public slots:
    virtual void SlThreadInit() {}
};

}  // namespace quorvel
