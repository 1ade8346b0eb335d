/*
 * Plays the network side for the internal server dialog: creating the dialog makes it ask
 * ModelProvider for servers, and the test answers by emitting the success signal with its own
 * records. Ticking a row selects one server, and confirming sends a single rendering request with
 * that server's endpoints and puts its singers into SingerRegistry. Both are reached as
 * singletons, so the tests that look up singers use different sources ("S", "T", "U") to keep
 * their ids apart.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "../../services/services_test_support.h"
#include "models/network/debug_server_info.h"
#include "models/network/network_records.h"
#include "models/rendering/work_rendering_request_event.h"
#include "view/dialog/internal_server_sel_dialog.h"
#include "view/dialog/item_internal_server.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

// The endpoint types are separate classes that share an `endpoint` member, hence the template.
template <typename Info>
std::shared_ptr<Info> Endpoint(const char* address) {
    auto info = std::make_shared<Info>();
    info->endpoint = QString::fromLatin1(address);
    return info;
}

std::shared_ptr<DebugServerInfo> ThreeEndpoints() {
    auto server = std::make_shared<DebugServerInfo>();
    server->description = QStringLiteral("A");
    server->source = QStringLiteral("A");
    server->meta0 = Endpoint<DebugMeta0Info>("a:1");
    server->meta1 = Endpoint<DebugMeta1Info>("a:2");
    server->wave = Endpoint<DebugWaveInfo>("a:3");
    return server;
}

// Deliberately incomplete: there is only a wave endpoint, the first singer names a wave and a
// pitch model but nothing else, and the second has no configuration at all. Confirming has to cope
// with each of these gaps.
std::shared_ptr<DebugServerInfo> WaveOnly(const QString& source) {
    auto server = std::make_shared<DebugServerInfo>();
    server->description = QStringLiteral("B");
    server->source = source;
    server->wave = Endpoint<DebugWaveInfo>("b:3");
    DebugSingerInfo first;
    first.name = QStringLiteral("甲");
    first.conf = std::make_shared<DebugSingerConf>();
    first.conf->wave = std::make_shared<DebugSingerConfWave>();
    first.conf->wave->wave = QStringLiteral("wave-model");
    first.conf->meta0 = std::make_shared<DebugSingerConfMeta0>();
    first.conf->meta0->pitch = QStringLiteral("pitch-model");
    DebugSingerInfo second;
    second.name = QStringLiteral("乙");
    server->singers = {first, second};
    return server;
}

class InternalServerSelDialogTest : public ::testing::Test {
protected:
    void Open(const QList<std::shared_ptr<DebugServerInfo>>& servers) {
        // The spy must exist before the dialog, because the request goes out while the dialog is
        // being constructed.
        QSignalSpy asked(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqInternalRenderingServerByNet);
        dialog_ = new InternalServerSelDialog();
        EXPECT_EQ(asked.size(), 1);
        // Replaced on every Open(), so it counts only the newest dialog's finish.
        finished_ = std::make_unique<QSignalSpy>(dialog_.data(), &QDialog::finished);
        dialog_->show();
        // Emitted after show(), so the list already has a view to fill. The tests read its rows as
        // soon as Open() returns.
        emit Singleton<ModelProvider>::Instance()->SnRepInternalRenderingServerSuccessByNet(servers);
    }
    QListWidget* List() const { return dialog_->findChild<QListWidget*>(QStringLiteral("list_view")); }
    // The check box of a row the list shows.
    QCheckBox* Tick(int row) const {
        // Null when the row has no widget yet, and also when the list has no such row, which the
        // long-list test relies on.
        QWidget* widget = List()->itemWidget(List()->item(row));
        return widget != nullptr ? widget->findChild<QCheckBox*>(QStringLiteral("item_cb_")) : nullptr;
    }
    // "确认", or Return, which answers as it does.
    void Confirm(bool by_return = false) {
        if (by_return) {
            QTest::keyClick(dialog_, Qt::Key_Return);
        } else {
            QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
        }
    }
    // Counts instead of looking up one singer, so a double registration shows as 2.
    static int Registered(const QString& id) {
        int count = 0;
        for (const auto& singer : Singleton<SingerRegistry>::Instance()->Singers()) {
            count += singer->id() == id ? 1 : 0;
        }
        return count;
    }
    void TearDown() override {
        // A dialog that was never confirmed is still alive here. If it has already deleted itself,
        // the pointer is null and the delete does nothing.
        delete dialog_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::SettingsScope settings_;
    QPointer<InternalServerSelDialog> dialog_;
    std::unique_ptr<QSignalSpy> finished_;
};

TEST_F(InternalServerSelDialogTest, OneTickAtATimeAndConfirmSendsOnlyTheGivenEndpoints) {
    const auto b = WaveOnly(QStringLiteral("S"));
    Open({ThreeEndpoints(), b});
    auto* list = dialog_->findChild<QListWidget*>(QStringLiteral("list_view"));
    ASSERT_EQ(list->count(), 2);
    auto* row_b = qobject_cast<ItemInternalServer*>(list->itemWidget(list->item(1)));
    EXPECT_FALSE(row_b->findChild<QLabel*>(QStringLiteral("meta0_label_"))->isVisibleTo(row_b));
    EXPECT_EQ(row_b->findChild<QLabel*>(QStringLiteral("wave_label_"))->text(), QStringLiteral("Wave：b:3"));

    // The second click must clear the first row as well as tick its own.
    QTest::mouseClick(Tick(0), Qt::LeftButton);
    QTest::mouseClick(Tick(1), Qt::LeftButton);
    EXPECT_FALSE(Tick(0)->isChecked());
    EXPECT_TRUE(Tick(1)->isChecked());
    EXPECT_EQ(dialog_->selected(), b);

    // Created after the ticks, so the one request counted comes from confirming.
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    Confirm();
    ASSERT_EQ(requests.size(), 1);
    const auto event = requests[0][0].value<WorkRenderingRequestEvent>();
    EXPECT_EQ(event.type, 3);
    // The two endpoints the server lacks must be left out altogether, not sent as empty values,
    // since the whole map is compared.
    EXPECT_EQ(event.params, (QVariantMap{{QStringLiteral("wave_url"), QStringLiteral("b:3")}}));
    ASSERT_EQ(finished_->size(), 1);
    EXPECT_EQ(finished_->at(0).at(0).toInt(), 1);

    // The id is the server's source, an underscore and the singer's position, so source "S" gives
    // "S_0" and "S_1".
    const auto first = Singleton<SingerRegistry>::Instance()->FindSinger(QStringLiteral("S_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("甲"));
    EXPECT_EQ(first->font(), QStringLiteral("甲"));
    // The wave model ends up in alt_font_4 and the pitch model in alt_font_3; alt_font_2 stays
    // empty because this singer's configuration supplies nothing for it.
    EXPECT_EQ(first->alt_font_4(), QStringLiteral("wave-model"));
    EXPECT_EQ(first->alt_font_3(), QStringLiteral("pitch-model"));
    EXPECT_EQ(first->alt_font_2(), QString());
    EXPECT_EQ(Registered(QStringLiteral("S_1")), 1);
}

TEST_F(InternalServerSelDialogTest, ConfirmingTheSameServerTwiceRegistersItsSingersOnce) {
    for (int round = 0; round < 2; ++round) {
        // Each round builds new records, so the singers have to be recognised by id and not by
        // object. The first round confirms with the button, the second with Return.
        Open({WaveOnly(QStringLiteral("T"))});
        QTest::mouseClick(Tick(0), Qt::LeftButton);
        Confirm(round == 1);
        ASSERT_EQ(finished_->size(), 1) << round;
    }
    EXPECT_EQ(Registered(QStringLiteral("T_0")), 1);
    EXPECT_EQ(Registered(QStringLiteral("T_1")), 1);
}

TEST_F(InternalServerSelDialogTest, WithNothingTickedConfirmDoesNothing) {
    Open({ThreeEndpoints(), WaveOnly(QStringLiteral("U"))});
    QTest::mouseClick(Tick(1), Qt::LeftButton);
    // The second click takes the tick away again; unlike radio buttons, the rows may all be off.
    QTest::mouseClick(Tick(1), Qt::LeftButton);
    EXPECT_EQ(dialog_->selected(), nullptr);
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    Confirm();
    EXPECT_TRUE(requests.isEmpty());
    // Confirming with nothing selected leaves the dialog open as well as sending nothing.
    EXPECT_TRUE(finished_->isEmpty());
    EXPECT_EQ(Registered(QStringLiteral("U_0")), 0);
}

// A long list makes its rows as the view nears them and row widgets only for
// the rows in view; a tick far down still clears the one made before, and
// confirm sends the row ticked last.
TEST_F(InternalServerSelDialogTest, ALongListMakesTheRowsInViewAndKeepsOneTick) {
    constexpr int kServers = 300;
    QList<std::shared_ptr<DebugServerInfo>> servers;
    for (int i = 0; i < kServers; ++i) {
        auto server = std::make_shared<DebugServerInfo>();
        server->description = QStringLiteral("S%1").arg(i);
        server->source = server->description;
        server->wave = std::make_shared<DebugWaveInfo>();
        server->wave->endpoint = QStringLiteral("w:%1").arg(i);
        servers.append(server);
    }
    Open(servers);
    QListWidget* list = List();
    EXPECT_GT(list->count(), 0);
    // Items arrive in batches, so the count right after opening is above zero but still short of
    // 300.
    EXPECT_LT(list->count(), kServers);
    const int made_first = static_cast<int>(dialog_->findChildren<ItemInternalServer*>().size());
    EXPECT_GT(made_first, 0);
    EXPECT_LT(made_first, 10);
    ASSERT_NE(Tick(0), nullptr);
    EXPECT_EQ(Tick(kServers - 1), nullptr);
    // A row made late lines up with its place in the list.
    EXPECT_EQ(list->itemWidget(list->item(0))->geometry(), list->visualItemRect(list->item(0)));
    QTest::mouseClick(Tick(0), Qt::LeftButton);
    EXPECT_EQ(dialog_->selected(), servers[0]);

    // Each step to the end brings the next rows, until the last.
    for (int step = 0; step < kServers && list->count() < kServers; ++step) {
        // The maximum grows with each batch, so it is read again at every step. The loop is
        // bounded by the number of servers, so a list that stops growing fails the check below
        // instead of hanging.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(list->count(), kServers);
    // The final batch moved the end further down, so one more scroll is needed to bring the last
    // row into view and have its widget made.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCheckBox* last = Tick(kServers - 1);
    ASSERT_NE(last, nullptr);
    // The label beside the box must read "S299", which proves that a widget made late belongs to
    // its own record.
    EXPECT_EQ(last->parentWidget()->findChild<QLabel*>(QStringLiteral("description_label_"))->text(),
              QStringLiteral("S%1").arg(kServers - 1));
    QTest::mouseClick(last, Qt::LeftButton);
    // Row 0 is far out of view by now, yet both its box and the flag in its record must be
    // cleared.
    EXPECT_FALSE(Tick(0)->isChecked());
    EXPECT_FALSE(servers[0]->is_checked);
    EXPECT_EQ(dialog_->selected(), servers[kServers - 1]);
    // Widgets only for the views scrolled through, one per batch's end.
    EXPECT_LT(dialog_->findChildren<ItemInternalServer*>().size(), kServers / 4);

    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    Confirm();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].value<WorkRenderingRequestEvent>().params,
              (QVariantMap{{QStringLiteral("wave_url"), QStringLiteral("w:%1").arg(kServers - 1)}}));
}

}  // namespace
}  // namespace quorvel
