/*
 * Checks pop-up choice menus through their actions alone: which entries are ticked on
 * construction, and which signal a triggered entry sends. The tone, beat and adsorb menus draw on
 * the current work held by a process-wide centre, so a test installs a work first and then builds
 * the menu. Tone and beat also take a current value, which wins over the work unless it is empty.
 * The roll menu works on a stored setting instead.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>

#include <memory>

#include "../../services/services_test_support.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/menu_set_adsorb.h"
#include "view/common/menu_set_audio_fmt.h"
#include "view/common/menu_set_beat.h"
#include "view/common/menu_set_reverb.h"
#include "view/common/menu_set_roll.h"
#include "view/common/menu_set_tone.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Returns the texts in menu order, so comparing with a one-element list also proves that nothing
// else is ticked.
QStringList Ticked(const QMenu& menu) {
    QStringList ticked;
    for (QAction* action : menu.actions()) {
        if (action->isChecked()) {
            ticked << action->text();
        }
    }
    return ticked;
}

// Matches the whole text and gives null when there is none. Callers trigger the result directly,
// so the label must exist.
QAction* Entry(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The current work the menus read: grid divisions, first time signature, first key.
class ChoiceMenusTest : public ::testing::Test {
protected:
    ChoiceMenusTest() { UseWork(8, {4, 4}, QStringLiteral("C大调")); }
    // The centre outlives the fixture, so the work is dropped here to keep it from reaching the
    // next test.
    ~ChoiceMenusTest() override { Centre()->SwitchCurrentWork(-1); }

    static UserWorkCenter* Centre() { return Singleton<UserWorkCenter>::Instance(); }
    // A beat count of 0 or an empty tone is left out, so {0, 0} with QString() makes a work with
    // neither time signature nor key.
    void UseWork(int cells, std::pair<int, int> beat, const QString& tone) {
        auto work = std::make_shared<Work>();
        work->set_piano_cells(cells);
        if (beat.first > 0) {
            work->AddBeat(0, beat.first, beat.second);
        }
        if (!tone.isEmpty()) {
            work->AddTone(0, tone);
        }
        // Ids start at 1001 and rise with each call, so two works in one test never share one.
        Centre()->SetCurrentWork(++next_id_, work);
    }

    QWidget owner;
    int next_id_ = 1000;
};

TEST_F(ChoiceMenusTest, ToneMenuListsTwentyFiveKeysAndTicksTheExactName) {
    auto* menu = new MenuSetTone(&owner, QStringLiteral("C大调"));
    ASSERT_EQ(menu->actions().size(), 25);
    EXPECT_TRUE(menu->actions()[12]->isChecked());
    EXPECT_EQ(Ticked(*menu), QStringList({QStringLiteral("C大调")}));
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("B\u266D大调"));
    EXPECT_EQ(menu->actions()[6]->text(), QStringLiteral("F\u266F大调"));
    EXPECT_EQ(menu->actions()[24]->text(), QStringLiteral("C小调"));
    EXPECT_EQ(menu->width(), 96);
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));

    // The match is by exact spelling: this name has a plain "b" where the entry at index 2 has
    // U+266D, so nothing is ticked.
    EXPECT_TRUE(Ticked(MenuSetTone(&owner, QStringLiteral("Bb大调"))).isEmpty());
    // An empty current value is the work's first key.
    UseWork(8, {4, 4}, QStringLiteral("E\u266D小调"));
    EXPECT_EQ(Ticked(MenuSetTone(&owner, QString())), QStringList({QStringLiteral("E\u266D小调")}));

    // Triggering the entry that is already ticked still sends its signal each time.
    QSignalSpy chosen(menu, &MenuSetTone::SetTone);
    menu->actions()[12]->trigger();
    menu->actions()[12]->trigger();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].toString(), QStringLiteral("C大调"));
    delete menu;
}

TEST_F(ChoiceMenusTest, BeatMenuTicksAPresetOrCustom) {
    struct Case {
        QString current;
        std::pair<int, int> work_beat;
        QStringList ticked;
    };
    // "2/4" ticks the custom entry, "4/4" wins over the work's 6/8, an empty value falls back to
    // the work's 6/8, and with no beat in the work either, nothing is ticked.
    for (const Case& c : {Case{"2/4", {4, 4}, {QStringLiteral("自定义")}}, Case{"4/4", {6, 8}, {"4/4"}},
                          Case{"", {6, 8}, {"6/8"}}, Case{"", {0, 0}, {}}}) {
        UseWork(8, c.work_beat, QString());
        MenuSetBeat menu(&owner, c.current);
        EXPECT_EQ(Ticked(menu), c.ticked) << c.current.toStdString();
        EXPECT_EQ(menu.actions().size(), 7);
    }
    MenuSetBeat menu(&owner, "3/4");
    QSignalSpy preset(&menu, &MenuSetBeat::SelectBeat);
    QSignalSpy custom(&menu, &MenuSetBeat::StartCustom);
    // One preset and one custom trigger must leave one signal in each spy, so neither entry sends
    // the other's signal as well.
    Entry(menu, "12/8")->trigger();
    Entry(menu, QStringLiteral("自定义"))->trigger();
    ASSERT_EQ(preset.size(), 1);
    EXPECT_EQ(preset[0][0].toString(), "12/8");
    EXPECT_EQ(custom.size(), 1);
}

TEST_F(ChoiceMenusTest, NoCurrentWorkTicksNothing) {
    Centre()->SwitchCurrentWork(-1);
    EXPECT_TRUE(Ticked(MenuSetAdsorb(&owner)).isEmpty());
    EXPECT_TRUE(Ticked(MenuSetBeat(&owner, QString())).isEmpty());
    EXPECT_TRUE(Ticked(MenuSetTone(&owner, QString())).isEmpty());
    // A work without a key must behave like no work at all.
    UseWork(8, {0, 0}, QString());
    EXPECT_TRUE(Ticked(MenuSetTone(&owner, QString())).isEmpty());
}

TEST_F(ChoiceMenusTest, AdsorbReverbAndFormatTickTheirCurrentValue) {
    UseWork(8, {4, 4}, QString());
    EXPECT_EQ(Ticked(MenuSetAdsorb(&owner)), QStringList({"1/8"}));
    // 8 divisions tick "1/8", while 12 match no entry.
    UseWork(12, {4, 4}, QString());
    EXPECT_TRUE(Ticked(MenuSetAdsorb(&owner)).isEmpty());
    EXPECT_EQ(MenuSetAdsorb(&owner).width(), 80);

    struct Reverb {
        int type;
        QStringList ticked;
    };
    // Types 0 and 5 tick an entry; -1 and 6, just outside them, tick none.
    for (const Reverb& c : {Reverb{5, {QStringLiteral("房间2")}}, Reverb{0, {QStringLiteral("厅堂1")}},
                            Reverb{-1, {}}, Reverb{6, {}}}) {
        auto* menu = new MenuSetReverb(c.type);
        EXPECT_EQ(Ticked(*menu), c.ticked) << c.type;
        EXPECT_EQ(menu->parent(), nullptr);
        EXPECT_EQ(menu->width(), 86);
        delete menu;
    }
    MenuSetReverb reverb(1);
    QSignalSpy type(&reverb, &MenuSetReverb::SelectReverbType);
    Entry(reverb, QStringLiteral("板式2"))->trigger();
    // value() yields a default when the signal is absent, so the check then fails on 0 against 3
    // instead of indexing an empty list.
    EXPECT_EQ(type.value(0).value(0).toInt(), 3);

    // An empty format means WAV, but the comparison is case-sensitive, so "wav" ticks nothing.
    EXPECT_EQ(Ticked(MenuSetAudioFmt(&owner, QString())), QStringList({"WAV"}));
    EXPECT_TRUE(Ticked(MenuSetAudioFmt(&owner, "wav")).isEmpty());
    MenuSetAudioFmt format(&owner, "MP3");
    QSignalSpy fmt(&format, &MenuSetAudioFmt::SetAudioFmt);
    Entry(format, "OGG")->trigger();
    EXPECT_EQ(fmt.value(0).value(0).toString(), "OGG");
}

TEST_F(ChoiceMenusTest, RollChoiceIsStoredBeforeItIsAnnounced) {
    test::SettingsScope settings;
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->SetSetting("preferences", "preferences_roll_type", 1);
    MenuSetRoll menu(&owner);
    EXPECT_EQ(Ticked(menu), QStringList({QStringLiteral("显示唱名")}));
    EXPECT_EQ(menu.width(), 105);
    EXPECT_TRUE(menu.styleSheet().contains("#55BEF0"));

    int stored_when_announced = -1;
    int announced = -1;
    // The lambda runs during the emission, so it reads the setting as a listener would. Were the
    // signal sent before the write, it would still find the 1 set above, not 0.
    QObject::connect(&menu, &MenuSetRoll::SetRollType, [&](int type) {
        announced = type;
        stored_when_announced = bus->GetIntSetting("preferences", "preferences_roll_type", -1);
    });
    Entry(menu, QStringLiteral("显示音名"))->trigger();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(stored_when_announced, 0);
}

}  // namespace
}  // namespace quorvel
