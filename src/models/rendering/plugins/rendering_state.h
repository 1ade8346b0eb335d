#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

#include "ai/engine/fragment_feature.h"
#include "works/bean/pattern_id.h"

namespace quorvel {

using FragmentPtr = std::shared_ptr<FragmentFeature>;
using FragmentList = QList<FragmentPtr>;
// Pattern to its fragments, ordered by pattern id.
using FragmentTable = std::map<PatternID, FragmentList>;
// Task type (0 singing, 1 parameters) to the fragments waiting for it.
using WaitingQueues = std::map<int, FragmentList>;
// Task type to the fragments a task is working on, by HashId.
using RunningSets = std::map<int, std::map<std::uint64_t, FragmentPtr>>;

// Base of the rendering provider's pipeline steps, held in its plugin table by name.
class WRPluginInterface {
public:
    explicit WRPluginInterface(QString name) : name_(std::move(name)) {}
    virtual ~WRPluginInterface() = default;
    WRPluginInterface(const WRPluginInterface&) = delete;
    WRPluginInterface& operator=(const WRPluginInterface&) = delete;
    const QString& Name() const { return name_; }

private:
    QString name_;
};

}  // namespace quorvel
