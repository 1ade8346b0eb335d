#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/dialog/track_dialog_stand_ins.h"
#include "view/track/simple_midi_track.h"
#include "works/bean/sing_pattern.h"

namespace quorvel::test {
namespace {

// The stand-ins answer through their callbacks the way the real dialogs will.
TEST(TrackDialogStandInsTest, MidiChoiceHandsBackTicksAndOptions) {
    QWidget parent;
    auto first = std::make_shared<SimpleMidiTrack>(SimpleMidiTrack{QStringLiteral("A"), QStringLiteral("3")});
    auto second = std::make_shared<SimpleMidiTrack>(SimpleMidiTrack{QStringLiteral("B"), QStringLiteral("5")});
    QList<bool> answer;
    int rap_type = 0;
    OpenImportMidiStandIn(&parent, 1, {first, second}, [&](bool with_tempo, bool with_lyrics, bool is_sing, int rap) {
        answer = {with_tempo, with_lyrics, is_sing};
        rap_type = rap;
    });
    auto* list = parent.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // Only the first row is unchecked. The choice shows up in the shared track objects themselves,
    // not in the callback's arguments.
    list->item(0)->setCheckState(Qt::Unchecked);
    auto* method = parent.findChild<QComboBox*>();
    ASSERT_EQ(method->count(), 2);  // rap only: the two rap kinds
    // Index 1 is the second rap kind, so the callback must report kRapFree together with is_sing
    // false.
    method->setCurrentIndex(1);
    parent.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(answer, (QList<bool>{false, true, false}));
    EXPECT_EQ(rap_type, SingPattern::kRapFree);
    EXPECT_FALSE(first->selected);
    EXPECT_TRUE(second->selected);
}

TEST(TrackDialogStandInsTest, TempoNoticeWritesItsSettingOnlyWhenConfirmed) {
    ScopedDataRoot root;
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    settings->CreateLocalProvider();
    QWidget parent;
    QList<int> results;
    OpenImportBgmStandIn(&parent, [&](int result) { results.append(result); });
    auto* box = parent.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    box->checkBox()->setChecked(true);
    // The button is found by its text.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("确认")) {
            button->click();
        }
    }
    // Queued events run before the results are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(results, QList<int>{1});
    // The fallback passed here is true, so a false can only be a value that was stored.
    EXPECT_FALSE(settings->GetBoolSetting("preferences", "preferences_material_set_bpm_1", true));
}

TEST(TrackDialogStandInsTest, ShiftReportsEveryChangeWithinSixSemitones) {
    QWidget parent;
    QList<int> tones;
    OpenRisingFallingToneStandIn(&parent, 2.0f, [&](int tone) { tones.append(tone); });
    auto* shift = parent.findChild<QSpinBox*>();
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->value(), 2);
    shift->setValue(-2);
    shift->setValue(-9);
    // The starting 2 is not reported. The request for -9 is clamped by the spin box and arrives as
    // -6.
    EXPECT_EQ(tones, (QList<int>{-2, -6}));
}

}  // namespace
}  // namespace quorvel::test
