// The dialogs' roads. The tempo road: a person taps a tempo into a new song, sets
// the default tempo in the preferences, then edits the song's tempo mark and time
// signature on the track view's lanes, saving in between; what the song holds it
// reads from the saved project. The diagnosis road: Help's network diagnosis run
// to its end and closed. The chat road: a line to the account's chat character
// and its reply in the chat panel.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include "road_fixture.h"

namespace quorvel::road {
namespace {

constexpr int kSaveMs = 30000;
// 85.7 bpm: neither the song's 120 nor the 100 the tempo lane types later, either
// of which the dialog would write as no edit.
constexpr int kTapIntervalMs = 700;
constexpr int kTaps = 5;

struct SongLists {
    QList<QPair<int, int>> tempos;  // tick, bpm × 100
    QList<QList<int>> beats;        // bar, numerator, denominator
};

// A saved project as protoc prints it through saved_project_view.proto.
QString DecodeSavedProject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw RoadFailure(QStringLiteral("no saved project %1").arg(path));
    }
    const ToolResult decoded =
        RunTool(QStringLiteral("protoc"),
                {QStringLiteral("--decode=quorvel.road.SavedProject"),
                 QStringLiteral("-I") + QStringLiteral(ROAD_SOURCE_DIR),
                 QStringLiteral("-I") + QStringLiteral(PROJECT_PROTO_DIR), QStringLiteral("-I/usr/include"),
                 QStringLiteral(ROAD_SOURCE_DIR "/saved_project_view.proto")},
                30000, QProcessEnvironment::systemEnvironment(), file.readAll());
    if (decoded.exit_code != 0) {
        throw RoadFailure(QStringLiteral("protoc: ") + QString::fromUtf8(decoded.err));
    }
    return QString::fromUtf8(decoded.out);
}

int Field(const QString& body, const char* name) {
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("(^|\\s)%1: (-?\\d+)").arg(QLatin1String(name))).match(body);
    return found.hasMatch() ? found.captured(2).toInt() : 0;  // proto3 leaves zeros out
}

SongLists ReadSongLists(const QString& path) {
    const QString text = DecodeSavedProject(path);
    SongLists lists;
    const QRegularExpression tempo(QStringLiteral("tempo_list \\{([^{}]*)\\}"));
    for (auto match = tempo.globalMatch(text); match.hasNext();) {
        const QString body = match.next().captured(1);
        lists.tempos.append({Field(body, "pos"), Field(body, "tempo")});
    }
    const QRegularExpression beat(QStringLiteral("beat_list \\{([^{}]*)beat_size \\{([^{}]*)\\}[^{}]*\\}"));
    for (auto match = beat.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        lists.beats.append({Field(found.captured(1), "pos"), Field(found.captured(2), "numerator"),
                            Field(found.captured(2), "denominator")});
    }
    return lists;
}

class DialogsRoad : public RoadFixture {
protected:
    // The road's display, hands and editor, then steps 1 to 3. A display that
    // does not start fails the road before its first step.
    void StartAndCreate() {
        if (!OpenDisplayAndEditor()) {
            return;
        }
        LogInAndCreate();
    }

    QPoint LaneStart(const QString& lane) { return WhereOnceShown(QStringLiteral("lane ") + lane).Centre(); }
    // Replaces a field's text the way a person does: click, select all, type.
    void Retype(const QString& field, const QString& text) {
        ClickWidget(field);
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Type(text);
    }
    QByteArray WaitForEdit(const QString& prefix) {
        return editor_->WaitFor(Line(QStringLiteral("^edit %1\\(").arg(Regex(prefix))), kReactMs,
                                QStringLiteral("the edit %1").arg(prefix));
    }
};

// First: each road replaces the screenshots of the one before, and the tempo
// road's are the ones to look at.
TEST_F(DialogsRoad, NetworkDiagnosisRunsToItsResultAndCloses) {
    StartAndCreate();

    Step(4, "diagnosis", [&] { RunNetworkDiagnosis(); });
    int exit_code = -1;
    Step(5, "exit", [&] { CloseEditorWindow(&exit_code); });
    if (failed_) {
        return;
    }
    EXPECT_EQ(exit_code, 0);
}

// The chat road keeps its screenshots and run files apart.
class ChatRoad : public DialogsRoad {
protected:
    ChatRoad() { folder_suffix_ = QStringLiteral("-chat"); }
};

TEST_F(ChatRoad, NiHaoInTheChatPanelGetsTheStandInsReply) {
    StartAndCreate();

    Step(4, "chat-open", [&] {
        editor_->Mark();
        ClickTextOnceShown(QStringLiteral("视图"));
        ClickTextOnceShown(QStringLiteral("聊天"));
        WhereOnceShown(QStringLiteral("widget quorvel__ChatWidget"));
        WhereOnceShown(QStringLiteral("text 小替"));
    });
    Step(5, "chat-reply", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("send_et_"));
        hands_->Type(QStringLiteral("ni hao"));
        hands_->Key(QStringLiteral("Return"));
        WhereOnceShown(QStringLiteral("text ni hao"));
        WhereOnceShown(QString::fromUtf8("text 你好，我是本地替身。"));
    });
    int exit_code = -1;
    Step(6, "exit", [&] { CloseEditorWindow(&exit_code); });
    if (failed_) {
        return;
    }
    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";
}

TEST_F(DialogsRoad, TapTempoPreferencesAndTheLanesDialogsReachTheSavedSong) {
    const QString saved_project = home_ + QStringLiteral("/tempo-song.qvp3");
    SongLists tapped;
    SongLists edited;
    QByteArray tap_edit;

    StartAndCreate();

    Step(4, "tap-tempo", [&] {
        editor_->Mark();
        ClickTextOnceShown(QStringLiteral("工具"));
        ClickTextOnceShown(QStringLiteral("手动测速"));
        WaitForActiveWindow(QStringLiteral("quorvel__ManualSpeedTestDialog"));
        editor_->Mark();
        ClickText(QStringLiteral("开始测速"));
        WaitForActiveWindow(QStringLiteral("quorvel__ManualSpeedIngDialog"));
        // On a fixed schedule from the first tap, so the time xdotool takes to start
        // does not add up over the taps.
        QElapsedTimer since_first;
        since_first.start();
        for (int tap = 0; tap < kTaps; ++tap) {
            const qint64 wait = tap * kTapIntervalMs - since_first.elapsed();
            if (wait > 0) {
                QThread::msleep(static_cast<unsigned long>(wait));
            }
            hands_->Key(QStringLiteral("space"));
        }
        ScreenshotNow();
        editor_->Mark();
        ClickText(QStringLiteral("确认"));  // the pad lies on top
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__ManualSpeedIngDialog ")), kReactMs,
                         QStringLiteral("the pad closing"));
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        tap_edit = WaitForEdit(QStringLiteral("编辑速度"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__ManualSpeedTestDialog ")), kReactMs,
                         QStringLiteral("the tap-tempo dialog closing"));
    });

    Step(5, "save", [&] {
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+s"));
        WaitForActiveWindow(QStringLiteral("QFileDialog"));
        hands_->Type(saved_project);
        hands_->Key(QStringLiteral("Return"));
        editor_->WaitFor(Line(QStringLiteral("^work saved \\d+ %1$").arg(Regex(saved_project))), kSaveMs,
                         QStringLiteral("the save"));
        tapped = ReadSongLists(saved_project);
    });

    Step(6, "preferences", [&] {
        editor_->Mark();
        ClickTextOnceShown(QString::fromUtf8("Corvane Vireon·Quorvel"));
        ClickTextOnceShown(QStringLiteral("偏好设置"));
        WaitForActiveWindow(QStringLiteral("quorvel__PreferencesSettingDialog"));
        Retype(QStringLiteral("bpm_line_edit"), QStringLiteral("96"));
        ScreenshotNow();
        editor_->Mark();
        ClickText(QStringLiteral("应用"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__PreferencesSettingDialog ")), kReactMs,
                         QStringLiteral("the preferences closing"));
    });

    Step(7, "lanes", [&] {
        editor_->Mark();
        ClickTextOnceShown(QStringLiteral("视图"));
        ClickTextOnceShown(QStringLiteral("曲速、拍号、调号"));
        LaneStart(QStringLiteral("tempo"));
    });

    Step(8, "tempo-mark", [&] {
        editor_->Mark();
        // A click on a mark's label opens its dialog; a double click would insert one.
        hands_->Click(LaneStart(QStringLiteral("tempo")));
        WaitForActiveWindow(QStringLiteral("quorvel__BPMSettingDialog"));
        Retype(QStringLiteral("bpm_et_"), QStringLiteral("100"));
        ScreenshotNow();
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        WaitForEdit(QStringLiteral("编辑速度"));
    });

    Step(9, "time-signature", [&] {
        editor_->Mark();
        hands_->Click(LaneStart(QStringLiteral("beat")));
        ClickTextOnceShown(QStringLiteral("自定义"));
        WaitForActiveWindow(QStringLiteral("quorvel__TimeSignatureSettingDialog"));
        Retype(QStringLiteral("ts1_et_"), QStringLiteral("3"));
        Retype(QStringLiteral("ts2_et_"), QStringLiteral("8"));
        ScreenshotNow();
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        WaitForEdit(QStringLiteral("编辑拍号"));
    });

    Step(10, "save-again", [&] {
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+s"));
        editor_->WaitFor(Line(QStringLiteral("^work saved \\d+ %1$").arg(Regex(saved_project))), kSaveMs,
                         QStringLiteral("the second save"));
        edited = ReadSongLists(saved_project);
    });

    int exit_code = -1;
    Step(11, "exit", [&] { CloseEditorWindow(&exit_code); });
    if (failed_) {
        return;
    }

    EXPECT_EQ(exit_code, 0);
    ASSERT_EQ(tapped.tempos.size(), 1) << tap_edit.constData();
    EXPECT_EQ(tapped.tempos.first().first, 0);
    const double tapped_bpm = tapped.tempos.first().second / 100.0;
    QTextStream(&times_) << "tapped tempo: " << QString::number(tapped_bpm, 'f', 2) << " bpm (" << tap_edit << ")\n";
    times_.flush();
    // Taps every 700 ms: 85.7 bpm. A loaded machine delays a key by up to a couple
    // of hundred milliseconds; a tap lost between the others would read 64, one
    // counted twice 107.
    EXPECT_GE(tapped_bpm, 75.0);
    EXPECT_LE(tapped_bpm, 97.0);

    QSettings settings(home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/Config/setting.ini"), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("preferences/preferences_bpm")).toDouble(), 96.0);

    EXPECT_EQ(edited.tempos, (QList<QPair<int, int>>{{0, 10000}}));
    ASSERT_FALSE(edited.beats.isEmpty());
    EXPECT_EQ(edited.beats.first(), (QList<int>{0, 3, 8}));
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";
}

}  // namespace
}  // namespace quorvel::road
