#pragma once

#include <QByteArray>
#include <QHash>

#include "models/service/module_manager_interface.h"

namespace quorvel {

// Finds module managers by class name ("quorvel::HomeManager"). Managers are made
// by their registered creator on first use and live until the process ends.
// GUI thread only.
class ModuleRegistry {
public:
    using Creator = ModuleManagerInterface* (*)();

    static void Register(const QByteArray& class_name, Creator creator);

    template <typename T>
    static T* Get() {
        return qobject_cast<T*>(GetByName(QByteArray(T::staticMetaObject.className())));
    }

    ModuleRegistry() = delete;

private:
    static ModuleManagerInterface* GetByName(const QByteArray& class_name);
    static QHash<QByteArray, Creator>& Creators();
    static QHash<QByteArray, ModuleManagerInterface*>& Instances();
};

}  // namespace quorvel
