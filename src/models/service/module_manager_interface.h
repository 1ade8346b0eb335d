#pragma once

#include <QObject>

class QWidget;

namespace quorvel {

// Base of module managers: a module is handed its top-level widget once.
class ModuleManagerInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void SetWidget(QWidget* widget) = 0;
};

}  // namespace quorvel
