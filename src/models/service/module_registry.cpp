#include "models/service/module_registry.h"

namespace quorvel {

QHash<QByteArray, ModuleRegistry::Creator>& ModuleRegistry::Creators() {
    static QHash<QByteArray, Creator> creators;
    return creators;
}

QHash<QByteArray, ModuleManagerInterface*>& ModuleRegistry::Instances() {
    static QHash<QByteArray, ModuleManagerInterface*> instances;
    return instances;
}

void ModuleRegistry::Register(const QByteArray& class_name, Creator creator) {
    Creators().insert(class_name, creator);
}

ModuleManagerInterface* ModuleRegistry::GetByName(const QByteArray& class_name) {
    // operator[] enters a missing name with a null manager.
    if (ModuleManagerInterface* stored = Instances()[class_name]) {
        return stored;
    }
    const Creator creator = Creators().value(class_name, nullptr);
    if (creator == nullptr) {
        return nullptr;
    }
    // The creator may itself use the registry, so the table is looked up again.
    ModuleManagerInterface* made = creator();
    if (made != nullptr) {
        Instances()[class_name] = made;
    }
    return made;
}

}  // namespace quorvel
