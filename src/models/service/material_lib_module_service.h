#pragma once

#include <QObject>

namespace quorvel {

// A module hub without signals of its own yet.
class MaterialLibModuleService : public QObject {
    Q_OBJECT
};

}  // namespace quorvel
