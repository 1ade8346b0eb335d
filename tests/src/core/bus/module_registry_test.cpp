/*
 * Tests that ModuleRegistry builds a manager through its registered factory on the first Get and
 * hands out the same object after that, and that the track hub's menu signal can be emitted
 * without a singer. Of the two manager classes just one is registered, so the other shows what a
 * failed lookup gives.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "models/service/module_registry.h"
#include "models/service/track_module_service.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

class FakeManager : public ModuleManagerInterface {
    Q_OBJECT
public:
    void SetWidget(QWidget*) override {}
    static int made;
};
int FakeManager::made = 0;

class UnregisteredManager : public ModuleManagerInterface {
    Q_OBJECT
public:
    void SetWidget(QWidget*) override {}
};

TEST(ModuleRegistryTest, CreatesOnceUnderTheClassName) {
    // Get is passed a type and no string, so this key has to be the class name with its namespace.
    ModuleRegistry::Register("quorvel::FakeManager", [] {
        ++FakeManager::made;
        return static_cast<ModuleManagerInterface*>(new FakeManager());
    });
    FakeManager* first = ModuleRegistry::Get<FakeManager>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ModuleRegistry::Get<FakeManager>(), first);
    EXPECT_EQ(FakeManager::made, 1);
    EXPECT_EQ(ModuleRegistry::Get<UnregisteredManager>(), nullptr);
}

TEST(ModuleHubTest, SingerTrackSignalDefaultsToAnEmptySinger) {
    TrackModuleService* hub = Singleton<TrackModuleService>::Instance();
    QSignalSpy spy(hub, qOverload<bool, QString>(&TrackModuleService::SnCreateNewSingerTrackByMenu));
    emit hub->SnCreateNewSingerTrackByMenu(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(spy.at(0).at(1).toString(), QString());
}

}  // namespace
}  // namespace quorvel

#include "module_registry_test.moc"
