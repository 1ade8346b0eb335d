/*
 * Runs the top bar's MIDI and audio exports against a scripted network. Either export first asks
 * the provider for an id and a label, which the fixture answers through the provider's own
 * signals. MIDI then submits the id with the joined lyrics, and only a successful reply, sent by
 * the test through SubmitReply, leads to the name dialog and the written file. Audio hands the id
 * and label to the export dialog instead. Toasts, loading counts, submissions and opened dialogs
 * are recorded, so a test can tell how far an export got.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include "models/aitag/ai_tag_control.h"
#include "models/provider/model_provider.h"
#include "util/midi/smf_sequence.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"
#include "view/dialog/export_midi_dialog.h"
#include "view/midi/midi_export.h"
#include "works/bean/note.h"
#include "top_tool_bar_fixture.h"

namespace quorvel::test {
namespace {

using Toast = RecordingTopToolBar::Toast;

// The network provider as the exports see it: answers the id request with the
// next label and writes down every label submission.
class ExportTest : public TopToolBarTest {
protected:
    struct Submission {
        QString id;
        bool is_show;
        QString content;
        bool is_export_audio;
    };

    void SetUp() override {
        TopToolBarTest::SetUp();
        ModelProvider* provider = Singleton<ModelProvider>::Instance();
        // The network object is the context of both connections, so they end with the fixture
        // although the provider is a shared singleton.
        QObject::connect(provider, &ModelProvider::SnReqGetAiTagInfo, &network, [this, provider] {
            // Counted before the hold and failure branches, so unanswered requests count too and
            // the first successful id of a fresh fixture is "id-1".
            ++id_requests;
            if (hold_id) {
                return;
            }
            if (id_fails) {
                emit provider->SnRepGetAiTagInfoFailByNet(QStringLiteral("offline"));
            } else {
                emit provider->SnRepGetAiTagInfoSuccessByNet(QStringLiteral("id-%1").arg(id_requests), label);
            }
        });
        QObject::connect(provider, &ModelProvider::SnReqSubmitAiTagInfo, &network,
                         [this](QString id, bool is_show, QString content, bool is_export_audio) {
                             // Only recorded, not answered: a MIDI export stays pending here until
                             // the test calls SubmitReply.
                             submissions.push_back({id, is_show, content, is_export_audio});
                         });
        // Answers at once with a fixed name and folder in place of a modal dialog, which would
        // block the test.
        DialogSeams::Get().run_export_midi_dialog = [this](const auto& on_result) {
            ++midi_dialogs;
            on_result(QStringLiteral("song"), folder.Path() + QStringLiteral("/out"));
        };
        // The export needs an existing folder; FailuresExportNothing covers one that is absent.
        ASSERT_TRUE(QDir().mkpath(folder.Path() + QStringLiteral("/out")));
    }

    void AddNotes() {
        auto pattern = std::make_shared<SingPattern>(QStringLiteral("主歌"), 0, 1920, 0, 1920);
        auto note = std::make_shared<Note>(0, 480, 60);
        note->set_lyric(QStringLiteral("啦"));
        note->set_pronouncing(QStringLiteral("la"));
        pattern->AddNote(note);
        AddSingTrack()->AddPattern(pattern);
    }

    // The is_export_audio flag tells whose submission is answered: false for the bar's MIDI
    // export, true for the audio dialog.
    static void SubmitReply(bool ok, bool is_export_audio) {
        ModelProvider* provider = Singleton<ModelProvider>::Instance();
        if (ok) {
            emit provider->SnRepSubmitAiTagInfoSuccessByNet(QStringLiteral("ok"), is_export_audio);
        } else {
            emit provider->SnRepSubmitAiTagInfoFailByNet(QStringLiteral("down"), is_export_audio);
        }
    }

    // A file that cannot be opened gives an empty array, so a missing file and an empty one look
    // the same to the caller.
    QByteArray MidiBytes() const {
        QFile file(folder.Path() + QStringLiteral("/out") + QDir::separator() + QStringLiteral("song.mid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QObject network;
    QString label = QStringLiteral("{\"Label\":\"1\"}");
    bool id_fails = false;
    bool hold_id = false;  // the id request stays unanswered
    int id_requests = 0;
    int midi_dialogs = 0;
    std::vector<Submission> submissions;
};

TEST_F(ExportTest, MidiWithoutNotesAsksNothing) {
    emit control->ExportMidi();
    EXPECT_EQ(bar->toasts, (std::vector<Toast>{{kToastError, QStringLiteral("未找到有效数据")}}));
    EXPECT_EQ(id_requests, 0);
    EXPECT_EQ(bar->loading_shown, 0);
}

TEST_F(ExportTest, MidiWritesTheChosenFileWithTheWrappedLabelEachTime) {
    AddNotes();
    // Both rounds write the same song.mid, so the second shows that the file is replaced and that
    // the first label is not reused.
    for (const QString& next : {QStringLiteral("{\"Label\":\"1\"}"), QStringLiteral("{\"Label\":\"2\"}")}) {
        label = next;
        emit control->ExportMidi();
        ASSERT_EQ(submissions.size(), static_cast<size_t>(id_requests));
        const Submission& sent = submissions.back();
        EXPECT_EQ(sent.id, QStringLiteral("id-%1").arg(id_requests));
        EXPECT_FALSE(sent.is_show);
        EXPECT_EQ(sent.content, JoinAllLyrics());
        EXPECT_FALSE(sent.is_export_audio);
        // In the first round one request stands against no dialog, in the second two against one.
        EXPECT_EQ(midi_dialogs, id_requests - 1);  // only after the label is in

        SubmitReply(true, false);
        const QByteArray bytes = MidiBytes();
        // The label is itself JSON and goes in as a nested object, giving {"AIGC":{"Label":"1"}}
        // in the first round. The next check rules out wrapping it twice.
        EXPECT_TRUE(bytes.contains(QByteArray("{\"AIGC\":") + next.toUtf8() + '}')) << next.toStdString();
        EXPECT_FALSE(bytes.contains("{\"AIGC\":{\"AIGC\""));
        // The toast says where the file went, as the audio export's does.
        const QString out = QDir::toNativeSeparators(folder.Path() + QStringLiteral("/out"));
        EXPECT_EQ(bar->toasts.back(), (Toast{2, QStringLiteral("导出成功：") + out}));
    }
    EXPECT_EQ(bar->loading_shown, 2);
    EXPECT_EQ(bar->loading_hidden, 2);
}

TEST_F(ExportTest, MidiNameWithSeparatorsStaysInTheChosenFolder) {
    AddNotes();
    const QString out = folder.Path() + QStringLiteral("/out");
    // With this subfolder present, a/b.mid could really be written. Without it, the check that no
    // such file exists would pass even if the separator were kept.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/a")));
    DialogSeams::Get().run_export_midi_dialog = [&](const auto& on_result) { on_result(QStringLiteral("a/b"), out); };
    emit control->ExportMidi();
    SubmitReply(true, false);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a_b.mid")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/a/b.mid")));
    EXPECT_EQ(bar->toasts.back(), (Toast{2, QStringLiteral("导出成功：") + QDir::toNativeSeparators(out)}));
}

// The real name dialog, run modally as the bar runs it, filled in by the user.
TEST_F(ExportTest, MidiThroughTheNameDialogReadsBackItsNotesAndLabel) {
    AddNotes();
    auto second = std::make_shared<SingPattern>(QStringLiteral("副歌"), 1920, 1920, 0, 1920);
    second->AddNote(std::make_shared<Note>(0, 240, 64));
    AddSingTrack()->AddPattern(second);
    const QString out = folder.Path() + QStringLiteral("/out");
    // Puts back the dialog function that SetUp replaced; only the folder choice stays scripted.
    DialogSeams::Get().run_export_midi_dialog = saved_dialog_seams.run_export_midi_dialog;
    DialogSeams::Get().choose_export_folder = [&](QWidget*, const QString&, const QString&) { return out; };
    bool filled_in = false;
    // Queued before the export because the modal dialog blocks inside SubmitReply. The timer then
    // fires in the dialog's own event loop, where the dialog is already visible and can be filled
    // in.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<ExportMidiDialog*>(window);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("file_save_bt")), Qt::LeftButton);
            Type(dialog->findChild<QLineEdit*>(QStringLiteral("file_name_edit")), QStringLiteral("song"));
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("post_bt")), Qt::LeftButton);
            filled_in = true;
        }
    });
    emit control->ExportMidi();
    SubmitReply(true, false);
    ASSERT_TRUE(filled_in);

    SmfSequence file;
    ASSERT_TRUE(file.Read(MidiBytes()));
    QList<int> keys;
    QByteArrayList texts;
    for (const SmfSequence::Track& track : file.tracks()) {
        for (const SmfEvent& event : track) {
            if (event.IsNoteOn()) {
                keys.append(event.Key());
            } else if (event.IsMeta(SmfEvent::kMetaText)) {
                texts.append(event.MetaData());
            }
        }
    }
    // Keys are gathered track by track: 60 comes from the pattern of AddNotes, 64 from the second
    // sing track.
    EXPECT_EQ(keys, (QList<int>{60, 64}));
    // Guards the first() call below, which must not run on an empty list.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QByteArray("{\"AIGC\":") + label.toUtf8() + '}');
    EXPECT_EQ(bar->toasts.back(), (Toast{2, QStringLiteral("导出成功：") + QDir::toNativeSeparators(out)}));
}

TEST_F(ExportTest, FailuresExportNothing) {
    AddNotes();
    // First stage: the id request itself fails. The loading display must still be taken down, and
    // nothing may be submitted.
    id_fails = true;
    emit control->ExportMidi();
    EXPECT_EQ(bar->toasts,
              (std::vector<Toast>{{3, QStringLiteral("获取导出ID失败，导出功能需要请求网络，请检查网络连接")}}));
    EXPECT_EQ(bar->loading_hidden, 1);
    EXPECT_TRUE(submissions.empty());

    id_fails = false;
    // Cleared so that the exact comparison below sees only the toast of the second stage, where
    // the submission fails.
    bar->toasts.clear();
    emit control->ExportMidi();
    SubmitReply(false, false);
    EXPECT_EQ(bar->toasts, (std::vector<Toast>{{3, QStringLiteral("出信息提交失败，请检查网络情况")}}));
    EXPECT_EQ(midi_dialogs, 0);

    // A folder that is not there: the file cannot be written.
    DialogSeams::Get().run_export_midi_dialog = [this](const auto& on_result) {
        on_result(QStringLiteral("song"), folder.Path() + QStringLiteral("/missing"));
    };
    emit control->ExportMidi();
    SubmitReply(true, false);
    EXPECT_EQ(bar->toasts.back(), (Toast{3, QStringLiteral("导出失败")}));
    // MidiBytes reads from the usual out folder, so this also shows that the file was not written
    // there instead.
    EXPECT_TRUE(MidiBytes().isEmpty());
}

TEST_F(ExportTest, TheAudioDialogsRepliesAreNotTheBars) {
    AddNotes();
    emit control->ExportMidi();
    // The MIDI export is still waiting for its own reply. A success and a failure flagged as audio
    // arrive meanwhile, and neither may open the name dialog or raise a toast.
    SubmitReply(true, true);
    SubmitReply(false, true);
    EXPECT_TRUE(bar->toasts.empty());
    EXPECT_EQ(midi_dialogs, 0);
}

TEST_F(ExportTest, WithoutTheMidiDialogNoLabelIsAskedFor) {
    AddNotes();
    // With no dialog to ask for a name, the export has to stop before its first step, so neither a
    // request nor the loading display is expected.
    DialogSeams::Get().run_export_midi_dialog = nullptr;
    emit control->ExportMidi();
    EXPECT_EQ(id_requests, 0);
    EXPECT_EQ(bar->loading_shown, 0);
}

// The person gives up a slow label with Escape on the busy ring: whatever answer
// comes later neither opens an export nor complains.
TEST_F(ExportTest, EscapeOnTheBusyRingEndsTheExportsWait) {
    AddNotes();
    hold_id = true;
    ModelProvider* provider = Singleton<ModelProvider>::Instance();
    QvLoading* ring = Singleton<QvLoading>::Instance();
    for (const bool audio : {true, false}) {
        if (audio) {
            emit control->ExportAudio();
        } else {
            emit control->ExportMidi();
        }
        ring->Start();  // what the recorder's ShowLoading stands for
        QTest::keyClick(ring, Qt::Key_Escape);
        ASSERT_FALSE(ring->isVisible());
        // Both kinds of late answer are sent after each cancelled export, since either could wake
        // a wait that was not really ended.
        emit provider->SnRepGetAiTagInfoSuccessByNet(QStringLiteral("late"), label);
        emit provider->SnRepGetAiTagInfoFailByNet(QStringLiteral("timed out"));
    }
    // Two requests prove that both exports had started, so the empty lists below are not the
    // result of exports that never ran.
    EXPECT_EQ(id_requests, 2);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(submissions.empty());
    EXPECT_TRUE(bar->toasts.empty());

    // The next export waits again.
    hold_id = false;
    // This third request is answered at once, so a dialog opens: Escape ended the earlier waits
    // without blocking later exports.
    emit control->ExportAudio();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ExportTest, AudioOpensTheExportDialogWithClipIdAndLabel) {
    // Playback is started first so that the export has something to stop.
    Button("play_or_pause_btn_")->click();
    // Created after the play click, so the first request it holds should come from the export, not
    // from starting playback.
    RenderingRequests renders;
    QTest::mouseClick(Child<QCheckBox>("export_btn_"), Qt::LeftButton);
    // The export control is a check box used as a push button, so the click must not leave it
    // checked.
    EXPECT_FALSE(Child<QCheckBox>("export_btn_")->isChecked());
    EXPECT_FALSE(control->IsPlaying());
    ASSERT_FALSE(renders.requests.isEmpty());
    EXPECT_EQ(renders.requests.first().type, 4);  // running renders are interrupted
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].parent, bar.get());
    EXPECT_FALSE(opened[0].tag_path.isEmpty());
    EXPECT_EQ(opened[0].tag_path, Singleton<AITagControl>::Instance()->local_path());
    EXPECT_EQ(opened[0].id, QStringLiteral("id-1"));
    // Audio passes the label on exactly as received, without the AIGC wrapper that the MIDI file
    // gets.
    EXPECT_EQ(opened[0].result, label);
    EXPECT_TRUE(submissions.empty());  // the dialog submits by itself

    emit control->ExportAudio();  // from the menu
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace quorvel::test
