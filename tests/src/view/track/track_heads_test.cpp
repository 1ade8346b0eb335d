#include <QCheckBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <tuple>

#include "../common/mixer/mixer_test_support.h"
#include "track_area_fixture.h"
#include "../common/toast_watch.h"
#include "view/common/custom_color_action_widget.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/qv_menu.h"
#include "view/common/pan_set_widget.h"
#include "view/common/menu_set_reverb.h"
#include "view/common/reverb_set_widget.h"
#include "view/track/singer_head_bg.h"
#include "view/track/singer_head_label.h"
#include "view/undo/command/track/track_pan_cmd.h"
#include "view/undo/command/track/track_reverb_cmd.h"

namespace quorvel::test {
namespace {

using TrackHeadTest = TrackAreaTest;

// The pop-up menu of a kind that is open now.
template <typename Menu>
Menu* OpenMenu() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<Menu*>(top); menu != nullptr && menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

// The colour row of the track menu a right click on the head opens.
CustomColorActionWidget* OpenColourRow(SingerHeadItem* head) {
    QTest::mouseClick(head, Qt::RightButton, Qt::NoModifier, QPoint(8, 8));
    auto* menu = OpenMenu<QvMenu>();
    return menu == nullptr ? nullptr : menu->findChild<CustomColorActionWidget*>();
}

QString StripColour(const SingerHeadItem* head) {
    const QString sheet = head->colour_strip()->styleSheet();
    const int start = sheet.indexOf(QLatin1Char(':')) + 1;
    return sheet.mid(start, sheet.indexOf(QLatin1Char(';')) - start);
}

TEST_F(TrackHeadTest, MuteAndSoloClearEachOtherAndSoloSilencesTheOthers) {
    OpenSingTracks(3);
    const auto t0 = work->GetTrack(0);
    const auto t1 = work->GetTrack(1);
    Head(0)->solo_btn()->click();
    EXPECT_TRUE(t0->solo());
    EXPECT_EQ(StackTexts(), QStringList{QStringLiteral("设置独奏或静音")});
    // The others show mute checked, keep their own flag off and their colour.
    for (int i : {1, 2}) {
        EXPECT_TRUE(Head(i)->mute_btn()->isChecked()) << i;
        EXPECT_FALSE(work->GetTrack(i)->mute()) << i;
        EXPECT_EQ(StripColour(Head(i)), work->GetTrack(i)->color()) << i;
        EXPECT_TRUE(PanoramaOf(work->GetTrack(i)->audio_track_id())->isMuted()) << i;
    }
    EXPECT_TRUE(Head(0)->solo_btn()->isChecked());
    EXPECT_FALSE(PanoramaOf(t0->audio_track_id())->isMuted());

    // Mute on the soloed track clears its solo; the strip greys for its own mute only.
    Head(0)->mute_btn()->click();
    EXPECT_FALSE(t0->solo());
    EXPECT_TRUE(t0->mute());
    EXPECT_EQ(StripColour(Head(0)), QStringLiteral("#9C9EA0"));
    EXPECT_FALSE(Head(1)->mute_btn()->isChecked());
    // Solo on the muted track clears its mute.
    Head(0)->solo_btn()->click();
    EXPECT_TRUE(t0->solo());
    EXPECT_FALSE(t0->mute());
    Undo();
    Undo();
    EXPECT_TRUE(t0->solo());
    EXPECT_FALSE(t0->mute());
    EXPECT_TRUE(Head(1)->mute_btn()->isChecked());

    // The piano roll's solo toggles the head like a click.
    emit Singleton<TrackModuleService>::Instance()->SnPianoSoloChanged(t1);
    EXPECT_TRUE(t1->solo());
    EXPECT_TRUE(Head(1)->solo_btn()->isChecked());
    EXPECT_FALSE(PanoramaOf(t1->audio_track_id())->isMuted());
    EXPECT_TRUE(PanoramaOf(work->GetTrack(2)->audio_track_id())->isMuted());
}

// A work saved elsewhere may hold a track both soloed and muted, which plays
// silent: its head, its fader's meter and its patterns say so, and its mute
// button is what lets it sound.
TEST_F(TrackHeadTest, ATrackSoloedAndMutedShowsAsSilentAsItPlays) {
    AddSingTrack(QStringLiteral("singer"));
    AddSingTrack(QStringLiteral("singer"));
    const auto t0 = work->GetTrack(0);
    t0->set_solo(true);
    t0->set_mute(true);
    for (const auto& track : work->tracks()) {
        bridge->AddTrack(track, true);
    }
    OpenWork();
    ASSERT_TRUE(PanoramaOf(t0->audio_track_id())->isMuted());
    EXPECT_TRUE(Head(0)->solo_btn()->isChecked());
    EXPECT_TRUE(Head(0)->mute_btn()->isChecked());
    EXPECT_TRUE(work->IsTrackSilent(t0));
    EXPECT_TRUE(Head(1)->mute_btn()->isChecked());

    Head(0)->mute_btn()->click();
    EXPECT_FALSE(PanoramaOf(t0->audio_track_id())->isMuted());
    EXPECT_TRUE(Head(0)->solo_btn()->isChecked());
    EXPECT_FALSE(Head(0)->mute_btn()->isChecked());
    EXPECT_FALSE(work->IsTrackSilent(t0));
    Undo();
    EXPECT_TRUE(PanoramaOf(t0->audio_track_id())->isMuted());
    EXPECT_TRUE(Head(0)->mute_btn()->isChecked());
}

TEST_F(TrackHeadTest, PanNameAndReverbCommitOnlyWhatChanged) {
    OpenSingTracks(1);
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    SingerHeadItem* head = Head(0);

    // A click or an up-and-down drag on the knob is no step.
    QTest::mouseClick(head->pan_set(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    QTest::mousePress(head->pan_set(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    QTest::mouseMove(head->pan_set(), QPoint(11, 2));
    QTest::mouseMove(head->pan_set(), QPoint(11, 20));
    QTest::mouseRelease(head->pan_set(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 20));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(track->pan(), 0.0f);
    emit head->pan_set()->CommitValue(true, -2.5, 0.0);
    EXPECT_EQ(stack()->command(0)->text(), QStringLiteral("设置声相：-2.5"));
    EXPECT_FLOAT_EQ(track->pan(), -2.5f);
    EXPECT_DOUBLE_EQ(head->pan_set()->value(), -0.25);
    // The history names the pan as the knob shows it; the centre reads 0.
    for (const auto& [from, to, text] : {std::tuple{-2.5, 3.14159, "设置声相：3.1"}, {3.14159, -0.01, "设置声相：0"}}) {
        emit head->pan_set()->CommitValue(true, to, from);
        EXPECT_EQ(stack()->command(stack()->count() - 1)->text(), QString::fromUtf8(text));
    }

    // Names: the unchanged one records nothing, an empty one is stored.
    stack()->clear();
    emit head->title_edit()->CommitValue(QStringLiteral("t0"));
    EXPECT_EQ(stack()->count(), 0);
    emit head->title_edit()->CommitValue(QString());
    EXPECT_EQ(track->name(), QString());
    EXPECT_EQ(StackTexts(), QStringList{QStringLiteral("修改轨道名称")});

    // The reverb switch, then a type chosen with it off: the switch stays as it is.
    stack()->clear();
    track->set_is_reverb_open(false);
    track->set_reverb_type(1);
    emit state()->SnTrackParamsUpdate(track);
    ASSERT_FALSE(head->reverb_edit()->reverb_on());
    head->reverb_switch()->click();
    EXPECT_TRUE(track->is_reverb_open());
    EXPECT_TRUE(head->reverb_edit()->reverb_on());
    Undo();
    EXPECT_FALSE(track->is_reverb_open());
    stack()->clear();
    head->reverb_menu()->click();
    EXPECT_FALSE(head->reverb_menu()->isChecked());
    // Picking the type it has records nothing.
    auto* menu = OpenMenu<MenuSetReverb>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 6);
    emit menu->SelectReverbType(1);
    menu->close();
    EXPECT_EQ(stack()->count(), 0);

    // A level that reads as the one it had records nothing; another one a step.
    track->set_is_reverb_open(true);
    track->set_reverb_db(-12.0f);
    emit state()->SnTrackParamsUpdate(track);
    emit head->reverb_edit()->CommitValue(-12.04f);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(track->reverb_db(), -12.0f);
    emit head->reverb_edit()->CommitValue(-9.0f);
    EXPECT_EQ(StackTexts(), QStringList{QStringLiteral("设置轨道混响")});
    EXPECT_EQ(track->reverb_db(), -9.0f);
}

TEST_F(TrackHeadTest, ReverbTypeChoiceRecordsTheRealSwitchState) {
    OpenSingTracks(1);
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    for (bool on : {false, true}) {
        stack()->clear();
        track->set_is_reverb_open(on);
        track->set_reverb_type(0);
        emit state()->SnTrackParamsUpdate(track);
        Head(0)->reverb_menu()->click();
        auto* menu = OpenMenu<MenuSetReverb>();
        ASSERT_NE(menu, nullptr);
        emit menu->SelectReverbType(2);
        menu->close();
        ASSERT_EQ(stack()->count(), 1) << on;
        auto* command = static_cast<const TrackReverbCmd*>(stack()->command(0));
        EXPECT_EQ(command->old_value().on, on);
        EXPECT_EQ(command->new_value().on, on);
        EXPECT_EQ(command->new_value().preset, 2);
        EXPECT_EQ(track->is_reverb_open(), on);
        EXPECT_EQ(track->reverb_type(), 2);
        EXPECT_EQ(Head(0)->reverb_switch()->isChecked(), on);
    }
}

TEST_F(TrackHeadTest, AudioHeadHasNoReverbAndShowsTheAudioPicture) {
    AddAudioTrack();
    OpenWork();
    SingerHeadItem* head = Head(0);
    EXPECT_TRUE(head->IsAudioTrack());
    EXPECT_TRUE(head->reverb_switch()->isHidden());
    EXPECT_TRUE(head->reverb_edit()->isHidden());
    EXPECT_TRUE(head->reverb_menu()->isHidden());
    EXPECT_EQ(SingerHeadLabel::AvatarFile(head->track()), QStringLiteral(":/img/track/audio_head"));
    EXPECT_GT(head->avatar()->pixmap().width(), 1);
    EXPECT_EQ(head->size(), QSize(360, 76));
}

TEST_F(TrackHeadTest, MoreColoursPreviewOnAllSelectedAndCommitAsOneStep) {
    OpenSingTracks(3);
    const QStringList earlier{QStringLiteral("#111111"), QStringLiteral("#222222"), QStringLiteral("#333333")};
    for (int i = 0; i < 3; ++i) {
        work->GetTrack(i)->set_color(earlier[i]);
    }
    state()->selected_track_indexes() = {0, 1, 2};
    QStringList seen_in_preview;
    auto colours = [this] {
        QStringList list;
        for (const auto& track : work->tracks()) {
            list << track->color();
        }
        return list;
    };
    for (bool accept : {false, true}) {
        SingerHeadItem::SetColourChooser([&, accept](QWidget*, const QColor& initial,
                                                     const std::function<void(const QColor&)>& preview) {
            EXPECT_EQ(initial.name().toUpper(), QStringLiteral("#222222"));
            preview(QColor(QStringLiteral("#ABCDEF")));
            seen_in_preview = colours();
            return accept ? QColor(QStringLiteral("#FEDCBA")) : QColor();
        });
        CustomColorActionWidget* row = OpenColourRow(Head(1));
        ASSERT_NE(row, nullptr);
        emit row->clickMore();
        EXPECT_EQ(OpenMenu<QvMenu>(), nullptr);
        EXPECT_EQ(seen_in_preview, QStringList(3, QStringLiteral("#ABCDEF")));
    }
    // Cancelled: each got its own colour back; accepted: one step to the new one.
    EXPECT_EQ(colours(), QStringList(3, QStringLiteral("#FEDCBA")));
    EXPECT_EQ(StackTexts(), QStringList{QStringLiteral("设置轨道颜色")});
    EXPECT_EQ(stack()->command(0)->childCount(), 3);
    Undo();
    EXPECT_EQ(colours(), earlier);
    // A colour every selected track already has records nothing.
    stack()->clear();
    work->GetTrack(0)->set_color(QStringLiteral("#222222"));
    work->GetTrack(2)->set_color(QStringLiteral("#222222"));
    CustomColorActionWidget* row = OpenColourRow(Head(1));
    ASSERT_NE(row, nullptr);
    emit row->changeColor(QStringLiteral("#222222"));
    EXPECT_EQ(stack()->count(), 0);
    emit row->changeColor(QStringLiteral("#4E7985"));
    EXPECT_EQ(stack()->command(0)->childCount(), 3);
    OpenMenu<QvMenu>()->close();
}

TEST_F(TrackHeadTest, SingerDropChecksTheSingerAndReplacesSingerAndNameInOneStep) {
    RegisterSinger(QStringLiteral("drop-old"), QStringLiteral("Ann"), true, false);
    RegisterSinger(QStringLiteral("drop-new"), QStringLiteral("Bea"), true, false, QStringLiteral("#123456"));
    RegisterSinger(QStringLiteral("drop-raponly"), QStringLiteral("Cid"), false, true);
    RegisterSinger(QStringLiteral("drop-singonly"), QStringLiteral("Dot"), true, false);
    AddSingTrack(QStringLiteral("drop-old"))->set_name(QStringLiteral("Ann lead"));
    auto rap = AddSingTrack(QStringLiteral("drop-raponly"));
    rap->set_is_rap_track(true);
    OpenWork();
    const auto melody = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    const QString colour_before = melody->color();

    struct Case {
        int head;
        const char* singer;
        const char* toast;
    };
    const Case refusals[] = {
        {0, "drop-raponly", "该歌手暂不支持旋律演唱"},
        {1, "drop-singonly", "该歌手暂不支持rap演唱"},
        {0, "drop-old", ""},      // its own singer
        {0, "drop-unknown", ""},  // not in the registry
    };
    ToastWatch watch;
    for (const Case& c : refusals) {
        CloseToasts();
        std::unique_ptr<QMimeData> mime(Mime(SingerHeadItem::kSingerMime, QByteArray(c.singer)));
        SendDrag(Head(c.head), mime.get(), QPoint(100, 30));
        EXPECT_EQ(ToastText(), QString::fromUtf8(c.toast)) << c.singer;
        if (*c.toast != '\0') {
            EXPECT_EQ(watch.LevelOf(QString::fromUtf8(c.toast)), kToastError) << c.singer;
        }
        EXPECT_EQ(Head(c.head)->avatar()->drop_hint(), 0) << c.singer;
    }
    EXPECT_EQ(stack()->count(), 0);

    // Hovering shows the hint; the drop replaces singer and name in one step.
    std::unique_ptr<QMimeData> mime(Mime(SingerHeadItem::kSingerMime, QByteArray("drop-new")));
    EXPECT_TRUE(SendDrag(Head(0), mime.get(), QPoint(100, 30), false));
    EXPECT_EQ(Head(0)->avatar()->drop_hint(), SingerHeadLabel::kReplaceSinger);
    QDropEvent drop(QPointF(100, 30), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Head(0), &drop);
    EXPECT_EQ(melody->ai_singer_id(), QStringLiteral("drop-new"));
    EXPECT_EQ(melody->name(), QStringLiteral("Bea lead"));
    EXPECT_EQ(melody->color(), QStringLiteral("#123456"));
    ASSERT_EQ(StackTexts(), QStringList{QStringLiteral("替换轨道歌手")});
    EXPECT_EQ(stack()->command(0)->child(0)->text(), QStringLiteral("修改轨道歌手"));
    EXPECT_EQ(stack()->command(0)->child(1)->text(), QStringLiteral("修改轨道名称"));
    EXPECT_EQ(Head(0)->title_edit()->text(), QStringLiteral("Bea lead"));
    Undo();
    EXPECT_EQ(melody->ai_singer_id(), QStringLiteral("drop-old"));
    EXPECT_EQ(melody->name(), QStringLiteral("Ann lead"));
    EXPECT_EQ(melody->color(), QStringLiteral("#123456"));
    EXPECT_NE(colour_before, QStringLiteral("#123456"));

    // Other data is refused by the drag itself.
    std::unique_ptr<QMimeData> text(Mime("text/plain", QByteArray("drop-new")));
    EXPECT_FALSE(SendDrag(Head(0), text.get(), QPoint(100, 30), false));
}

// A singer record without a name (the catalogue may leave it out) renames
// nothing: the track keeps its name, whichever side of the swap is nameless.
TEST_F(TrackHeadTest, ASingerWithoutANameLeavesTheTrackNameAsItWas) {
    RegisterSinger(QStringLiteral("named"), QStringLiteral("Ann"), true, false);
    RegisterSinger(QStringLiteral("nameless"), QString(), true, false);
    AddSingTrack(QStringLiteral("nameless"))->set_name(QStringLiteral("Lead"));
    AddSingTrack(QStringLiteral("named"))->set_name(QStringLiteral("Ann lead"));
    OpenWork();
    struct Case {
        int head;
        const char* singer;
        const char* name;
    };
    const Case drops[] = {
        {0, "named", "Lead"},
        {1, "nameless", "Ann lead"},
    };
    for (const Case& c : drops) {
        std::unique_ptr<QMimeData> mime(Mime(SingerHeadItem::kSingerMime, QByteArray(c.singer)));
        SendDrag(Head(c.head), mime.get(), QPoint(100, 30));
        const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(c.head));
        EXPECT_EQ(track->ai_singer_id(), QString::fromUtf8(c.singer));
        EXPECT_EQ(track->name(), QString::fromUtf8(c.name)) << c.singer;
        EXPECT_EQ(Head(c.head)->title_edit()->text(), QString::fromUtf8(c.name)) << c.singer;
    }
}

// A name longer than its field shows from its start whenever it is not being
// typed: as shown, after Escape restored it, and after Return kept it or stored it.
TEST_F(TrackHeadTest, ALongNameShowsItsStartOutsideTyping) {
    OpenSingTracks(1);
    SingerHeadItem* head = Head(0);
    FocusClearLineEdit* title = head->title_edit();
    const QString name = QStringLiteral("Alpha Beta Gamma Delta Epsilo");
    work->GetTrack(0)->set_name(name);
    emit state()->SnTrackParamsUpdate(work->GetTrack(0));
    ASSERT_GT(title->fontMetrics().horizontalAdvance(name), title->width());
    EXPECT_EQ(title->cursorPosition(), 0);

    const auto type_then = [&](const QString& typed, Qt::Key key) {
        title->setFocus();
        QTest::keyClick(title, Qt::Key_End);
        QTest::keyClicks(title, typed);
        QTest::keyClick(title, key);
        EXPECT_FALSE(title->hasFocus()) << typed.toStdString();
        EXPECT_EQ(title->cursorPosition(), 0) << typed.toStdString();
    };
    type_then(QStringLiteral("x"), Qt::Key_Escape);
    EXPECT_EQ(title->text(), name);
    type_then(QString(), Qt::Key_Return);
    type_then(QStringLiteral("!"), Qt::Key_Return);
    EXPECT_EQ(work->GetTrack(0)->name(), name + QStringLiteral("!"));
}

// Files dragged over a head's name are no name: the field keeps the track's
// name, no step is recorded and the drop is refused.
TEST_F(TrackHeadTest, FilesAndTextDroppedOnTheNameLeaveTheName) {
    OpenSingTracks(1);
    SingerHeadItem* head = Head(0);
    const QString name = work->GetTrack(0)->name();
    ASSERT_EQ(head->title_edit()->text(), name);
    const QPoint on_name = head->title_edit()->rect().center();

    const auto file = [](const char* path) {
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QString::fromUtf8(path))});
        return mime;
    };
    std::unique_ptr<QMimeData> drags[] = {std::unique_ptr<QMimeData>(file("/tmp/song.wav")),
                                          std::unique_ptr<QMimeData>(file("/tmp/Tune.MID")),
                                          std::unique_ptr<QMimeData>(Mime("text/plain", QByteArray("typed")))};
    for (const std::unique_ptr<QMimeData>& mime : drags) {
        const std::string kind = mime->formats().join(u' ').toStdString();
        EXPECT_FALSE(DragOntoWindowAt(head->title_edit(), mime.get(), on_name)) << kind;
        EXPECT_EQ(head->title_edit()->text(), name) << kind;
    }
    EXPECT_EQ(work->GetTrack(0)->name(), name);
    EXPECT_EQ(stack()->count(), 0);
}

// A reverb level being typed, or a click on the bar still waiting for a double
// click's second press, belongs to the track it began on: opening another
// work, which refills the head without any input, drops it.
TEST_F(TrackHeadTest, AnotherWorkOpenedWhileAReverbLevelIsPendingKeepsItsOwnLevel) {
    auto first = AddSingTrack(QStringLiteral("singer"));
    first->set_is_reverb_open(true);
    first->set_reverb_db(-18.0f);
    bridge->AddTrack(first, true);
    OpenWork();
    for (const bool typing : {true, false}) {
        SCOPED_TRACE(typing ? "typing" : "clicked");
        stack()->clear();
        SingerHeadItem* head = Head(0);
        ReverbSetWidget* bar = head->reverb_edit();
        if (typing) {
            DoubleClick(bar, QPoint(bar->width() - 3, bar->height() / 2));
            ASSERT_NE(OpenField(), nullptr);
            QTest::keyClicks(OpenField(), QStringLiteral("3"));
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 3, bar->height() / 2));
        }
        // The column refills the head it has with the new work's track.
        auto second = std::make_shared<SingTrack>();
        second->set_is_reverb_open(true);
        second->set_reverb_db(-12.0f);
        head->SetTrack(second);
        if (FocusClearLineEdit* field = OpenField()) {
            QTest::keyClick(field, Qt::Key_Return);
        }
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(second->reverb_db(), -12.0f);
        EXPECT_EQ(bar->value(), -12.0f);
        EXPECT_EQ(stack()->count(), 0);
        head->SetTrack(first);
    }
    EXPECT_EQ(first->reverb_db(), -18.0f);
}

// Opening another work refills the heads the column has: each must look and act
// as a head made for its new track, whatever its old track showed.
TEST_F(TrackHeadTest, HeadsRefilledByAnotherWorkLookAndActAsHeadsMadeForIt) {
    // Kinds of the tracks of the works opened one after the other: a work with
    // fewer heads, then one with more.
    const QList<QStringList> works = {{"rap", "audio", "sing", "sing"},
                                      {"audio", "sing", "rap"},
                                      {"sing", "audio", "rap", "sing", "audio"}};
    int made = 0;
    for (int w = 0; w < works.size(); ++w) {
        if (w > 0) {
            work = std::make_shared<Work>();
            work->AddTempo(0, 120.0f);
            work->AddBeat(0, 4, 4);
            Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        }
        for (const QString& kind : works[w]) {
            std::shared_ptr<Track> track;
            if (kind == QLatin1String("audio")) {
                track = AddAudioTrack();
            } else {
                auto sing = AddSingTrack();
                sing->set_is_rap_track(kind == QLatin1String("rap"));
                sing->set_is_reverb_open(made % 2 == 0);
                track = sing;
            }
            track->set_name(QStringLiteral("%1 %2").arg(kind).arg(made));
            track->set_color(made % 2 == 0 ? QStringLiteral("#4E7985") : QStringLiteral("#C06A3B"));
            track->set_pan(static_cast<float>(made % 3) * 20.0f - 20.0f);
            track->set_mute(made % 3 == 0);
            bridge->AddTrack(track, true);
            ++made;
        }
        OpenWork();
        if (w == 0) {
            // States of the old tracks the refilled heads must not keep.
            Head(0)->SetDropHint(SingerHeadLabel::kInsertAbove);
            state()->selected_track_indexes() = {1};
            emit state()->SnSelectedTrackIndexChanged();
            control->SetRecordTrack(work->GetTrack(2));
            emit control->MidiRecordStatus(AudioControl::kRecordingStarted);
            continue;
        }
        ASSERT_EQ(list()->count(), work->track_count() + 2) << w;
        EXPECT_EQ(Head(work->track_count()), nullptr) << w;
        for (int i = 0; i < work->track_count(); ++i) {
            SingerHeadItem* head = Head(i);
            ASSERT_NE(head, nullptr) << w << i;
            EXPECT_EQ(head->track(), work->GetTrack(i)) << w << i;
            EXPECT_EQ(head->y(), RowRect(i).y()) << w << i;
            EXPECT_EQ(head->height(), RowRect(i).height()) << w << i;
            std::unique_ptr<SingerHeadItem> fresh(
                SingerHeadItem::CreateForTrack(work->GetTrack(i), state(), list()->viewport()));
            fresh->setFixedHeight(head->height());
            fresh->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(head->reverb_switch()->isHidden(), fresh->reverb_switch()->isHidden()) << w << i;
            EXPECT_EQ(head->grab().toImage(), fresh->grab().toImage()) << w << i;
        }
    }
    // The controls reach the new tracks: the first head showed an audio track
    // before, and now its mute and reverb switch belong to a singing track.
    auto sing = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    Head(0)->mute_btn()->click();
    EXPECT_TRUE(sing->mute());
    const bool reverb_was = sing->is_reverb_open();
    Head(0)->reverb_switch()->click();
    EXPECT_NE(sing->is_reverb_open(), reverb_was);
}

TEST_F(TrackHeadTest, PressesSelectAndRecordingMarksTheTargetHead) {
    OpenSingTracks(3);
    QTest::mousePress(Head(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(state()->selected_track_indexes(), QList<int>{1});
    QTest::mousePress(Head(2), Qt::LeftButton, Qt::ControlModifier, QPoint(8, 8));
    EXPECT_EQ(state()->selected_track_indexes(), (QList<int>{1, 2}));
    EXPECT_TRUE(Head(2)->background()->IsSelected());
    // A right press on a selected head keeps the selection for the menu.
    QTest::mousePress(Head(1), Qt::RightButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(state()->selected_track_indexes(), (QList<int>{1, 2}));
    QTest::mouseRelease(Head(1), Qt::RightButton, Qt::NoModifier, QPoint(8, 8));
    QList<bool> enabled;
    EXPECT_EQ(OpenMenuEntries(&enabled), (QStringList{QStringLiteral("剪切"), QStringLiteral("复制"),
                                                      QStringLiteral("粘贴"), QStringLiteral("克隆"),
                                                      QStringLiteral("删除")}));
    EXPECT_FALSE(enabled[2]);
    QTest::mousePress(Head(2), Qt::LeftButton, Qt::ControlModifier, QPoint(8, 8));
    EXPECT_EQ(state()->selected_track_indexes(), QList<int>{1});
    EXPECT_FALSE(Head(2)->avatar()->IsSelected());

    control->SetRecordTrack(work->GetTrack(2));
    emit control->MidiRecordStatus(AudioControl::kRecordingStarted);
    EXPECT_TRUE(Head(2)->background()->IsRecording());
    EXPECT_FALSE(Head(1)->background()->IsRecording());
    control->SetRecordTrack(nullptr);
    emit control->MidiRecordStatus(AudioControl::kCountInTick);
    EXPECT_TRUE(Head(2)->avatar()->IsRecording());
    emit control->MidiRecordStatus(AudioControl::kRecordingStopped);
    EXPECT_FALSE(Head(2)->avatar()->IsRecording());
}

// Heads in every look a head has at once: plain, selected, hovered, the
// MIDI-recording target, muted, rap, audio and with a drop hint.
class HeadLookTest : public TrackAreaTest {
protected:
    void OpenHeadsOfEveryLook() {
        const QStringList colours = {"#4E7985", "#C06A3B", "#7A5BC4", "#3FA66B", "#D14F7E", "#B8A23A", "#5B8FD1"};
        for (int i = 0; i < colours.size(); ++i) {
            std::shared_ptr<Track> track;
            if (i == 5) {
                track = AddAudioTrack();
            } else {
                auto sing = AddSingTrack();
                sing->set_is_rap_track(i == 4);
                sing->set_is_reverb_open(i % 2 == 0);
                track = sing;
            }
            track->set_name(QStringLiteral("track %1").arg(i));
            track->set_color(colours[i]);
            track->set_pan(static_cast<float>(i % 3) * 4.0f - 4.0f);
            track->set_mute(i == 3);
            bridge->AddTrack(track, true);
        }
        OpenWork();
        state()->selected_track_indexes() = {1};
        emit state()->SnSelectedTrackIndexChanged();
        control->SetRecordTrack(work->GetTrack(2));
        emit control->MidiRecordStatus(AudioControl::kRecordingStarted);
        QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), QPointF(8, 8));
        QApplication::sendEvent(Head(0), &enter);
        Head(6)->SetDropHint(SingerHeadLabel::kInsertAbove);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        control->SetRecordTrack(nullptr);
        TrackAreaTest::TearDown();
    }
    QImage Column() const { return area->singer_widget()->grab().toImage(); }
};

TEST_F(HeadLookTest, TitleRowAndAvatarLieOnTheColumnColourInEveryLook) {
    OpenHeadsOfEveryLook();
    QWidget* column = area->singer_widget();
    const QImage image = Column();
    const auto pixel = [&](const QWidget* widget, QPoint at) { return image.pixelColor(widget->mapTo(column, at)); };
    const QColor column_colour{QLatin1String(SingerHeadBg::kColumnColour)};
    // Hovered, selected, the recording target, muted: the background beneath
    // differs in each, the title row keeps the column's colour.
    for (int i : {0, 1, 2, 3}) {
        const FocusClearLineEdit* title = Head(i)->title_edit();
        EXPECT_EQ(pixel(title, QPoint(4, -4)), column_colour) << i;
        EXPECT_EQ(pixel(title, QPoint(title->width() + 4, 4)), column_colour) << i;
        // The avatar's see-through looks tint the column's colour as the
        // background beside it does, not the background's tint once more.
        const SingerHeadLabel* avatar = Head(i)->avatar();
        EXPECT_EQ(pixel(avatar, QPoint(0, 0)), pixel(avatar, QPoint(-3, 0))) << i;
    }
    EXPECT_NE(pixel(Head(1)->avatar(), QPoint(0, 0)), column_colour);

    // A typing field made later inside a head has the look of its own sheet.
    QTest::mouseDClick(Head(1)->pan_set(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    auto* field = qobject_cast<FocusClearLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#55BEF0")));
}

}  // namespace
}  // namespace quorvel::test
