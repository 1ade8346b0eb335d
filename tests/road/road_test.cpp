// The person road: the real editor on its own X display, driven by real pointer
// and key events from the start to a saved project and a sung WAV. What is where
// and what happened it learns from the editor's start-up probe and from files.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <memory>

#include "../src/audio_facade/wave_analysis.h"
#include "default_routes.h"
#include "road_fixture.h"

namespace quorvel::road {
namespace {

// Longest waits in milliseconds, not fixed delays. The play limit is far above 5 s because
// playback starts only after the singing at the play position is rendered.
constexpr int kPlayPastFiveSecondsMs = 120000;
constexpr int kSaveMs = 30000;
constexpr int kExportMs = 120000;

// The four notes: keys from ticks, each 480 ticks long (a beat at 120 bpm: 0.5 s).
constexpr DrawnNote kNotes[] = {
    {60, 960, "ni", 261.63}, {62, 1920, "hao", 293.66}, {64, 2880, "shi", 329.63}, {67, 3840, "jie", 392.00}};
// Holds only at 120 bpm: tick 960 lies at 1.0 s and the last note ends at tick 4320, 4.5 s. The
// tempo that step 10 inserts must therefore be undone before the export, or the times in
// CheckSungWav no longer fit.
constexpr double kSecondsPerTick = 0.5 / 480;

// Adds to the fixture what a road needs beyond start and login: closing the window, opening the
// export dialog, comparing screenshots and reading what the login and the token handling left in
// files. PromptsRoad inherits it and uses the first two.
class PersonRoad : public RoadFixture {
protected:

    // Alt+F4 closes the window the window manager has focused; the closed dialogs
    // may have left the focus nowhere, so first a click on the editor's title bar.
    void CloseTheWindow() {
        // The widget's rectangle leaves out the window manager's frame, so 8 pixels above its top
        // is the title bar: with a top at 40 the click lands at y = 32.
        const QRect window = Where(QStringLiteral("widget create_main_window")).rect;
        hands_->Click(QPoint(window.center().x(), window.top() - 8));
        hands_->Key(QStringLiteral("alt+F4"));
    }

    // The export dialog from the tool bar, with `file_name` typed in.
    void OpenExportNamed(const QString& file_name) {
        editor_->Mark();
        ClickWidget(QStringLiteral("export_btn_"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportAudioSettingDialog"));
        ClickWidget(QStringLiteral("file_name_edit"));
        // Selects the name already in the field, so that typing replaces it instead of adding to
        // it.
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Type(file_name);
    }

    // How many pixels of `rect` differ between two screenshots (ImageMagick).
    static int PixelsChanged(const QString& a, const QString& b, const QRect& rect) {
        // ImageMagick's geometry is width x height + x + y: a rectangle at (100, 200), 300 wide
        // and 40 high, becomes "300x40+100+200". The same crop applies to both pictures.
        const QString crop = QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
        // The AE metric counts differing pixels and "null:" drops the difference picture. The exit
        // code is not looked at, since compare also ends with 1 when the pictures merely differ.
        const ToolResult diff = RunTool(QStringLiteral("compare"),
                                        {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-extract"), crop,
                                         a, b, QStringLiteral("null:")},
                                        30000);
        // compare prints its metric to stderr, not stdout. Only the first word is the count, and
        // it is read as a double because large counts can come in exponent form, such as 1.2e+06.
        return QString::fromUtf8(diff.err).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
    }

    void CheckNoTokenKept() const;
    void CheckWebLogin() const;
};

// A road of its own through the prompts and help windows, beside the long road.
class PromptsRoad : public PersonRoad {
protected:
    // Set in the constructor, which Google Test runs before SetUp, so the suffix is there before
    // any set-up code can read it.
    PromptsRoad() { folder_suffix_ = QStringLiteral("-prompts"); }

    // The window lines carry the widget's name first and its class last. The space after the name
    // in the pattern ends it, so a longer name with the same beginning does not match.
    void WaitForHidden(const QString& name) {
        editor_->WaitFor(Line(QStringLiteral("^window hidden %1 ").arg(Regex(name))), kReactMs,
                         QStringLiteral("%1 closing").arg(name));
    }
};


// --- Checks of the files the road leaves ---

void CheckSavedProject(const QString& path) {
    // Turns the saved file into protobuf text and compares the notes found there with kNotes, in
    // order. The ASSERTs here leave only this function; the test that called it goes on with its
    // other checks.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // protoc reads the binary message from stdin, which is why the file's bytes go in as RunTool's
    // input, and prints it as text on stdout. The -I folders are where it looks for the view and
    // its imports.
    const ToolResult decoded =
        RunTool(QStringLiteral("protoc"),
                {QStringLiteral("--decode=quorvel.road.SavedProject"), QStringLiteral("-I") + QStringLiteral(ROAD_SOURCE_DIR),
                 QStringLiteral("-I") + QStringLiteral(PROJECT_PROTO_DIR), QStringLiteral("-I/usr/include"),
                 QStringLiteral(ROAD_SOURCE_DIR "/saved_project_view.proto")},
                30000, QProcessEnvironment::systemEnvironment(), file.readAll());
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err.toStdString();
    const QString text = QString::fromUtf8(decoded.out);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("type_url: \"type.googleapis.com/quorvel.proto.SingingTrack\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("ai_singer_id: \"f532206c-47de-4103-9017-cbb91b3f9366\"")));
    QList<QStringList> notes;
    // Takes the body of each note_List block, allowing one level of nested braces inside it, as in
    // "note_List { start_pos: 960 x { y: 1 } key_index: 60 }". A message nested two levels deep
    // would keep the note from matching, and the count below would then fail.
    const QRegularExpression note(QStringLiteral("note_List \\{([^{}]*(\\{[^{}]*\\}[^{}]*)*)\\}"));
    for (auto match = note.globalMatch(text); match.hasNext();) {
        const QString body = match.next().captured(1);
        // Reads one field from a note's text, without quotes: both "start_pos: 960" and "lyric:
        // \"ni\"" give the bare value. The name must begin its line, so a longer name that merely
        // ends in it is not taken. A field that is absent gives a null string, which equals none
        // of the expected values.
        auto field = [&body](const char* name) {
            const QRegularExpressionMatch found =
                QRegularExpression(QStringLiteral("(^|\\n)\\s*%1: \"?([^\"\\n]*)\"?").arg(QLatin1String(name))).match(body);
            return found.hasMatch() ? found.captured(2) : QString();
        };
        notes << QStringList{field("start_pos"), field("width_pos"), field("key_index"), field("lyric"),
                             field("pronouncing")};
    }
    // Must stop here on a wrong count, because the loop indexes notes 0 to 3.
    ASSERT_EQ(notes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const DrawnNote& expected = kNotes[i];
        // The first note must read 960, 480, 60, "ni", "ni": the typed syllable is both the lyric
        // and its pronunciation.
        EXPECT_EQ(notes[i], (QStringList{QString::number(expected.tick), QString::number(kNoteTicks),
                                         QString::number(expected.key), QLatin1String(expected.lyric),
                                         QLatin1String(expected.lyric)}))
            << "note " << i;
    }
}

// The label sits in the WAV's ID3 chunk as a user text frame (TXXX) described
// "AIGC" whose value is the label record, a JSON object. ffprobe drops ID3 tags
// when a file also has an INFO list, so the chunk is read here.
bool HasAigcTag(const QString& wav) {
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Walks the RIFF chunks. The first 12 bytes are "RIFF", the file's size and "WAVE"; each chunk
    // then has a 4-byte id and a 4-byte little-endian size. The condition makes sure that a whole
    // chunk header is left to read.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const auto size = static_cast<qsizetype>(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
        if (id.compare("id3 ", Qt::CaseInsensitive) == 0) {
            const QByteArray chunk = bytes.mid(at + 8, size);
            // TXXX, size and flags, encoding 3 (UTF-8), then the description and its NUL.
            const qsizetype frame = chunk.indexOf("TXXX");
            // The offset 11 is 4 bytes of id, 4 of size, 2 of flags and 1 of encoding. The length
            // 6 is given because the literal contains a NUL, at which the text would otherwise
            // end. The opening brace shows that a JSON object follows. Only the first TXXX frame
            // is examined, so the label has to be that one.
            return chunk.startsWith("ID3") && frame > 0 && chunk.mid(frame + 11, 6) == QByteArray("AIGC\0{", 6);
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a size of 5
        // moves on by 8 + 5 + 1 = 14. Without the pad the next id would be read one byte off.
        at += 8 + size + (size & 1);
    }
    return false;
}

// Length of a media file in seconds. The output options make ffprobe print the bare number,
// without section or key. If it prints no number, as for a file it cannot open, the result is -1,
// which the caller's check for a positive length rejects.
double SecondsOf(const QString& media) {
    const ToolResult probe = RunTool(QStringLiteral("ffprobe"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                      QStringLiteral("format=duration"), QStringLiteral("-of"),
                                      QStringLiteral("default=nw=1:nk=1"), media},
                                     30000);
    bool ok = false;
    const double seconds = QString::fromUtf8(probe.out).trimmed().toDouble(&ok);
    return ok ? seconds : -1.0;
}

// Adds up the strength of a tone and its overtones up to the fifth, since a sung vowel can carry
// more energy in an overtone than in its fundamental. For the highest note that reaches about 1960
// Hz, far below half of the 44100 Hz sample rate.
double Harmonics(const test::MonoSamples& wave, size_t first, size_t count, double hz) {
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= 5; ++harmonic) {
        sum += test::ToneMagnitude(wave.samples, wave.sample_rate, first, count, hz * harmonic);
    }
    return sum;
}

// Checks the export in three stages: the format and the label, the pitch in the middle of each
// note, and the silence of the voice in the gaps between them.
void CheckSungWav(const QString& wav, const QString& clip) {
    const ToolResult format = RunTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
         QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_name,channels,sample_rate,bits_per_sample:format_tags"), QStringLiteral("-of"),
         QStringLiteral("default=nw=1"), wav},
        30000);
    const QString text = QString::fromUtf8(format.out);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("codec_name=pcm_s24le")));
    // The line break belongs to the pattern: without it "channels=1" would also match a count such
    // as 10.
    EXPECT_TRUE(text.contains(QStringLiteral("channels=1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("sample_rate=44100\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("bits_per_sample=24\n")));
    EXPECT_TRUE(HasAigcTag(wav)) << "no AIGC tag in " << wav.toStdString();

    // The announcing clip stands before the singing in the WAV, so its length shifts every time in
    // the song. Without a valid length no note could be located, hence the ASSERT.
    const double clip_seconds = SecondsOf(clip);
    ASSERT_GT(clip_seconds, 0.0) << "no length of the announcing clip " << clip.toStdString();
    const test::MonoSamples wave = test::ReadWavFirstChannel(wav);
    ASSERT_EQ(wave.sample_rate, 44100);
    // Turns a time in the song into a sample index in the WAV. With a clip of 2 s, the middle of
    // the first note at 1.25 s becomes 3.25 * 44100 = 143325.
    const auto at = [&](double seconds) { return static_cast<size_t>((clip_seconds + seconds) * wave.sample_rate); };
    // 0.2 s, 8820 samples, centred on the note's middle. It fits well inside a note of 0.5 s and
    // keeps clear of its beginning and end.
    const auto window = static_cast<size_t>(0.2 * wave.sample_rate);
    for (int i = 0; i < 4; ++i) {
        const DrawnNote& note = kNotes[i];
        const double middle = (note.tick + kNoteTicks / 2) * kSecondsPerTick;
        // The search runs from 0.8 to 1.25 times the expected pitch, about 209 to 327 Hz for the
        // first note. That is nearly four semitones either way, enough to measure a wrong note but
        // too narrow to settle on an octave.
        const double found =
            test::Fundamental(wave.samples, wave.sample_rate, at(middle) - window / 2, window, note.hz * 0.8, note.hz * 1.25);
        // The distance is in cents, 100 to a semitone, so the tolerance is the same for low and
        // high notes. For 261.63 Hz, 25 cents allow roughly 257.9 to 265.4 Hz.
        EXPECT_LT(std::abs(1200.0 * std::log2(found / note.hz)), 25.0)
            << "note " << i << " at " << middle << " s sings " << found << " Hz, not " << note.hz;
        // The last note has no successor and so no gap to measure.
        if (i + 1 < 4) {
            // Middle of the pause before the next note. For the first note: 960 + 480 + (1920 -
            // 960 - 480) / 2 = 1680 ticks, or 1.75 s, in a pause that runs from 1.5 to 2.0 s.
            const double gap = (note.tick + kNoteTicks + (kNotes[i + 1].tick - note.tick - kNoteTicks) / 2) * kSecondsPerTick;
            // The voice of the note, its first five harmonics: the breath that
            // fills a gap is noise, the note itself must have ended.
            const size_t quiet_window = static_cast<size_t>(0.1 * wave.sample_rate);
            // Both measurements use the pitch that was found, not the expected one: an offset in
            // the fundamental is five times as large at the fifth harmonic and would make the note
            // look weaker than it is.
            const double sung = Harmonics(wave, at(middle) - quiet_window / 2, quiet_window, found);
            const double quiet = Harmonics(wave, at(gap) - quiet_window / 2, quiet_window, found);
            // 20 dB means the note must be more than ten times as strong as what is left of it in
            // the gap. The floor of 1e-12 keeps pure digital silence from dividing by zero.
            EXPECT_GT(20.0 * std::log10(sung / std::max(quiet, 1e-12)), 20.0)
                << "gap after note " << i << " at " << gap << " s";
        }
    }
}

// No token stays in the settings file (a key named …token with a value, or a
// token the stand-in handed out), and none reached the editor's output.
void PersonRoad::CheckNoTokenKept() const {
    QFile settings(home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/Config/setting.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    const QByteArray ini = settings.readAll();
    // Looks for a key that ends in "token", in any case, with at least one character after the
    // equals sign. "accessToken=abc" is found; "accessToken=" is not, so a key with an emptied
    // value may stay.
    EXPECT_FALSE(QString::fromUtf8(ini).contains(
        QRegularExpression(QStringLiteral("^[^=\\n]*token=[^\\n]+$"),
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)))
        << ini.toStdString();
    // The settings go into the same buffer as both logs, so the search below also finds a token
    // stored under a key with some other name.
    QByteArray output = ini;
    for (const char* log : {"/editor-stdout.log", "/editor-stderr.log"}) {
        QFile file(run_ + QLatin1String(log));
        // A log that cannot be opened must fail the check; skipping it would look the same as a
        // log without tokens.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        output += file.readAll();
    }
    for (const char* token : {standin::kAnonymousToken, standin::kCorvaneAccessToken, standin::kCorvaneRefreshToken,
                              standin::kProductAccessToken, standin::kProductRefreshToken}) {
        EXPECT_FALSE(output.contains(token)) << "the token " << token << " was kept or printed";
    }
}

// The web stand-in saw one login by QR code: an anonymous login, one QR key, its
// three polls (answered 801, 802, 803: it plays the phone with --auto-scan-after 1),
// then the product login with the music service's access token of the 803.
void PersonRoad::CheckWebLogin() const {
    QFile record(run_ + QStringLiteral("/web-requests.jsonl"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << record.fileName().toStdString();
    QStringList road;
    QStringList keys;
    QByteArray union_login;
    // One JSON object per line. The empty piece after the last line break parses to an empty
    // object, whose path matches none of the branches. Requests to other paths are passed over
    // too, so they do not disturb the expected order.
    for (const QByteArray& line : record.readAll().split('\n')) {
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        const QString path = request.value(QLatin1String("path")).toString();
        if (path == QLatin1String("/openapi/music/basic/oauth2/login/anonymous")) {
            road << QStringLiteral("anonymous");
        } else if (path == QLatin1String("/openapi/music/basic/user/oauth2/qrcodekey/get/v2")) {
            road << QStringLiteral("key");
        } else if (path == QLatin1String("/openapi/music/basic/oauth2/device/login/qrcode/get")) {
            road << QStringLiteral("poll");
            // bizContent is itself JSON inside a string of the form, so the key takes a second
            // parse.
            const QString content = request.value(QLatin1String("form")).toObject().value(QLatin1String("bizContent")).toString();
            keys << QJsonDocument::fromJson(content.toUtf8()).object().value(QLatin1String("key")).toString();
        } else if (path.startsWith(QLatin1String("/union/login/"))) {
            road << QStringLiteral("union");
            // Kept as the raw line, so the token can be looked for without knowing which field of
            // the request carries it.
            union_login = line;
        }
    }
    // Comparing the whole list checks order and number together: a second anonymous login or a
    // fourth poll fails just as a missing one does.
    EXPECT_EQ(road, (QStringList{QStringLiteral("anonymous"), QStringLiteral("key"), QStringLiteral("poll"),
                                 QStringLiteral("poll"), QStringLiteral("poll"), QStringLiteral("union")}));
    ASSERT_EQ(keys.size(), 3);
    // A poll without a key leaves an empty string in the list. Three of those would agree with
    // each other and pass the next check, so an empty key is ruled out first.
    EXPECT_FALSE(keys.first().isEmpty());
    EXPECT_EQ(keys.count(keys.first()), 3) << "the polls ask for one key";
    EXPECT_TRUE(union_login.contains(standin::kCorvaneAccessToken)) << union_login.toStdString();
}

TEST_F(PersonRoad, FromTheStartToASavedProjectAndASungWav) {
    // These variables outlive the steps: the lambdas fill them by reference, and the checks after
    // the last step read them.
    QString saved_project = home_ + QStringLiteral("/road-song.qvp3");
    QString exported;
    QString clip;
    qsizetype play_line = -1;

    // A new user meets the beginner guide and leaves it with Escape on its first card.
    if (!OpenDisplayAndEditor()) {
        return;
    }
    // The test's own steps begin at 4; the screenshot check at the end also expects pictures for
    // steps 1 to 3.
    LogInAndCreate();

    // A step reports trouble by throwing RoadFailure. The test looks at failed_ once, after the
    // last step and before it reads any results.
    Step(4, "pattern", [&] {
        // The window answers clicks again: the menu bar first.
        OpenAndCloseMenu(QStringLiteral("帮助"));
        editor_->Mark();
        hands_->Click(Where(QStringLiteral("pattern 0 0")).Centre());
        editor_->WaitFor(Line(QStringLiteral("^pointer released$")), kReactMs, QStringLiteral("the click"));
        // A new work opens with its first pattern shown, so the click may change nothing.
        const QList<qsizetype> shown = editor_->Find(Line(QStringLiteral("^piano pattern ")));
        // The last such line tells which pattern is shown now, whether the click or the opening of
        // the work printed it. The test for an empty list comes first because last() needs an
        // element.
        if (shown.isEmpty() || editor_->lines().at(shown.last()) != "piano pattern 0 0") {
            throw RoadFailure(QStringLiteral("the piano roll does not show the first pattern"));
        }
    });

    Step(5, "notes", [&] {
        // The pen is picked once, and the notes are then drawn from left to right, in the order in
        // which CheckSavedProject expects them.
        PickPenBefore(kNotes[0]);
        for (const DrawnNote& note : kNotes) {
            DrawNote(note);
        }
    });

    Step(6, "lyrics", [&] {
        // The middle of the first note, tick 1200 at key 60, so that the double click hits the
        // note's body and not an edge.
        const QPoint first = RollPoint(kNotes[0].tick + kNoteTicks / 2, kNotes[0].key);
        editor_->Mark();
        hands_->DoubleClick(first);
        editor_->WaitFor(Line(QStringLiteral("^lyric entry on$")), kReactMs, QStringLiteral("lyric entry"));
        editor_->Mark();
        // One entry, begun on the first note, carries all four syllables. That each note received
        // its own is checked later in the saved file.
        hands_->Type(QStringLiteral("ni hao shi jie"));
        hands_->Key(QStringLiteral("Return"));
        editor_->WaitFor(Line(QStringLiteral("^edit 音符歌词修改$")), kReactMs, QStringLiteral("the lyrics' edit"));
        editor_->WaitFor(Line(QStringLiteral("^lyric entry off$")), kReactMs, QStringLiteral("lyric entry's end"));
    });

    Step(7, "play", [&] {
        editor_->Mark();
        // Index of the first line that the play request can cause. It has to be taken before the
        // click; the check for rendering before playback starts searching here.
        play_line = editor_->lines().size();
        ClickWidget(QStringLiteral("play_or_pause_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^play requested$")), kReactMs, QStringLiteral("play"));
        // The last note ends at 4.5 s, so reaching 5 s means that all four notes were played.
        editor_->WaitFor(Line(QStringLiteral("^playback at 5 s$")), kPlayPastFiveSecondsMs,
                         QStringLiteral("playback past 5 s"));
        editor_->Mark();
        ClickWidget(QStringLiteral("stop_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^playback stopped at ")), kReactMs, QStringLiteral("the stop"));
    });

    Step(8, "save", [&] {
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+s"));
        WaitForActiveWindow(QStringLiteral("QFileDialog"));
        // The never-saved work is proposed by its name.
        if (Where(QStringLiteral("text 未命名工程")).rect.isEmpty()) {
            throw RoadFailure(QStringLiteral("the save chooser's name field does not read 未命名工程"));
        }
        // Taken while the chooser is still open, which a picture at the step's end would miss. The
        // flag records that this step has its picture; the final check wants exactly one for each
        // step.
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        hands_->Key(QStringLiteral("ctrl+a"));
        // A full path, so the project lands in the road's home whatever folder the chooser shows.
        hands_->Type(saved_project);
        hands_->Key(QStringLiteral("Return"));
        editor_->WaitFor(Line(QStringLiteral("^work saved \\d+ %1$").arg(Regex(saved_project))), kSaveMs,
                         QStringLiteral("the save"));
        editor_->WaitFor(Line(QStringLiteral("^toast 0 工程保存成功$")), kSaveMs, QStringLiteral("\"工程保存成功\""));
    });

    Step(9, "undo-redo", [&] {
        // Straight after the chooser and the busy ring, without a click: the
        // window's shortcuts answer.
        const int index = UndoIndex();
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+z"));
        WaitForUndoIndex(index - 1, QStringLiteral("Ctrl+Z after the save"));
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+shift+z"));
        WaitForUndoIndex(index, QStringLiteral("Ctrl+Shift+Z"));
    });

    // Declared outside the steps because step 11 compares its own screenshot with this picture,
    // over the same rectangle.
    const QString lanes_before = run_ + QStringLiteral("/lanes-before.png");
    QRect tempo_lane;
    Step(10, "tempo", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("control_area_btn"));
        // The strips open animated; the tempo strip's label shows once it is open.
        QRect label;
        // Asks every 100 ms, up to 50 times, so the strips get at least 5 s to open.
        for (int i = 0; i < 50 && label.isEmpty(); ++i) {
            QThread::msleep(100);
            label = Where(QStringLiteral("text 曲速")).rect;
        }
        if (label.isEmpty()) {
            throw RoadFailure(QStringLiteral("the tempo lane did not open"));
        }
        QThread::msleep(500);
        const QRect add = Where(QStringLiteral("widget add_btn")).rect;
        const QRect window = Where(QStringLiteral("widget create_main_window")).rect;
        // The strip to the right of the add button, as high as the label and 40 pixels short of
        // the button and of the window's edge. This leaves the button out, as its look may change
        // under the pointer.
        tempo_lane = QRect(QPoint(add.right() + 40, label.top()), QPoint(window.right() - 40, label.bottom()));
        // The stop put the playhead back on the first tempo: a click on the
        // ruler, just above the lanes, moves it in, where the insert goes.
        const QRect pattern = Where(QStringLiteral("pattern 0 0")).rect;
        const QRect marks = Where(QStringLiteral("text 标记")).rect;
        editor_->Mark();
        // Moved before the first screenshot, so that the playhead stands at the same place in the
        // pictures compared later and does not count as a change.
        hands_->Click(QPoint(pattern.center().x(), marks.top() - 10));
        editor_->WaitFor(Line(QStringLiteral("^pointer released$")), kReactMs, QStringLiteral("the click"));
        QThread::msleep(300);
        Screenshot(lanes_before);
        editor_->Mark();
        const int index = UndoIndex();
        // The column comes from the add button and the row from the tempo label, so the click
        // falls in the tempo strip's row.
        hands_->Click(QPoint(add.center().x(), label.center().y()));
        editor_->WaitFor(Line(QStringLiteral("^edit 编辑速度")), kReactMs, QStringLiteral("the tempo insert"));
        // The insert must add exactly one undo step, since step 11 takes it back with a single
        // Ctrl+Z.
        WaitForUndoIndex(index + 1, QStringLiteral("the tempo insert's undo step"));
        QThread::msleep(300);
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        if (PixelsChanged(lanes_before, StepScreen(), tempo_lane) == 0) {
            throw RoadFailure(QStringLiteral("the inserted tempo is not on screen"));
        }
    });

    Step(11, "tempo-undone", [&] {
        const int index = UndoIndex();
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+z"));
        WaitForUndoIndex(index - 1, QStringLiteral("Ctrl+Z of the tempo"));
        QThread::msleep(300);
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        // A single differing pixel fails, so nothing else inside this rectangle may change between
        // the two screenshots.
        if (PixelsChanged(lanes_before, StepScreen(), tempo_lane) != 0) {
            throw RoadFailure(QStringLiteral("the undone tempo is still drawn"));
        }
        // Saved again, to the work's own file without a chooser, so closing asks nothing.
        editor_->Mark();
        // This save writes the file that CheckSavedProject reads at the end, so the notes must
        // also have survived the undo and redo of step 9. Its toast has the same text as the one
        // in step 8.
        hands_->Key(QStringLiteral("ctrl+s"));
        editor_->WaitFor(Line(QStringLiteral("^toast 0 工程保存成功$")), kSaveMs, QStringLiteral("the second save"));
    });

    Step(12, "export", [&] {
        // Typed without an extension; the exported path is later expected to end in
        // "/road-export.wav".
        OpenExportNamed(QStringLiteral("road-export"));
        // The screenshot shows the choices, a checked one in each group.
        QThread::msleep(300);
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        ClickWidget(QStringLiteral("cbox1_parent_layout"));
        WaitForWindow(QStringLiteral("quorvel::MenuCommon"));
        ClickText(QStringLiteral("WAV"));
        // The popup must be gone before the confirming click, which an open menu could take for
        // itself. The pattern leaves the window's name open and fixes its class.
        editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ quorvel::MenuCommon$")), kReactMs,
                         QStringLiteral("the format menu closing"));
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportHintDialog"));
        // The direct export is the one whose file must carry the AIGC label; the prompts road
        // takes the unlabelled choice in this same dialog.
        ClickText(QStringLiteral("直接导出"));
        editor_->WaitFor(Line(QStringLiteral("^export end$")), kExportMs, QStringLiteral("the export's end"));
        // Searches from the end, so the newest export counts. The loop stops at the clip's line,
        // which means the file's line has to come after it in the output; otherwise the path stays
        // empty and the ASSERT on it fails. Both prefixes are 12 characters long, hence mid(12).
        for (qsizetype i = editor_->lines().size() - 1; i >= 0; --i) {
            const QByteArray& line = editor_->lines().at(i);
            if (exported.isEmpty() && line.startsWith("export file ")) {
                exported = QString::fromUtf8(line.mid(12));
            } else if (line.startsWith("export clip ")) {
                clip = QString::fromUtf8(line.mid(12));
                break;
            }
        }
    });

    int exit_code = -1;
    Step(13, "exit", [&] {
        editor_->Mark();
        CloseTheWindow();
        // The second save in step 11 left nothing unsaved, so Alt+F4 should end the editor without
        // a prompt.
        if (!editor_->WaitForExit(kExitMs, &exit_code)) {
            throw RoadFailure(QStringLiteral("the editor did not end within 30 s of Alt+F4"));
        }
    });
    // After a failed step the files and output lines may be missing, and the checks below would
    // only add failures that follow from the first.
    if (failed_) {
        return;
    }

    EXPECT_EQ(exit_code, 0);
    CheckSavedProject(saved_project);
    CheckNoTokenKept();
    for (int step = 1; step <= 13; ++step) {
        // Step 4 gives the pattern "04-*.png". None found means that the step left no picture, two
        // that it left one too many.
        const QStringList found = QDir(screens_).entryList({QStringLiteral("%1-*.png").arg(step, 2, 10, QLatin1Char('0'))});
        EXPECT_EQ(found.size(), 1) << "screenshot " << step;
    }
    CheckWebLogin();
    const QList<QByteArray>& lines = editor_->lines();
    // The transport started only once the singing at the play position was rendered.
    const QList<qsizetype> started = editor_->Find(Line(QStringLiteral("^playback started at ")));
    ASSERT_FALSE(started.isEmpty());
    bool rendered_first = false;
    // Covers the lines from the play request up to the first start of playback. If playback had
    // started before the request, the range would be empty and the check would fail as well.
    for (qsizetype i = play_line; i < started.first(); ++i) {
        rendered_first = rendered_first || lines.at(i).startsWith("rendering response ");
    }
    EXPECT_TRUE(rendered_first) << "playback started before any rendering response to the play request";
    // The unticked statement's refusal was the road's own doing.
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 (?!请阅读并勾选责任声明$)"))).isEmpty())
        << "an error toast showed";

    // Only the windows the road asked for.
    static const QStringList kAskedWindows = {
        QStringLiteral("quorvel::HomeWidget"), QStringLiteral("quorvel::UserAgreementDialog"),
        QStringLiteral("quorvel::LoginDialog"), QStringLiteral("quorvel::CreateAgreement1Dialog"),
        QStringLiteral("quorvel::CreateMainWindow"), QStringLiteral("quorvel::GuideDialog"),
        QStringLiteral("quorvel::QvToast"), QStringLiteral("quorvel::QvLoading"),
        QStringLiteral("quorvel::QvToolTip"), QStringLiteral("quorvel::MenuEditObj"),
        QStringLiteral("QFileDialog"), QStringLiteral("QCompleter"), QStringLiteral("QListView"),
        QStringLiteral("quorvel::ExportAudioSettingDialog"), QStringLiteral("quorvel::ExportAudioProgressDialog"),
        QStringLiteral("quorvel::MenuCommon"), QStringLiteral("quorvel::ExportHintDialog"),
        // the lyric editor, a top-level line edit shown inside the roll
        QStringLiteral("QLineEdit"),
        // the Help menu, opened once the guide was left
        QStringLiteral("QMenu")};
    for (qsizetype i : editor_->Find(Line(QStringLiteral("^window shown ")))) {
        const QString klass = QString::fromUtf8(lines.at(i).split(' ').last());
        EXPECT_TRUE(kAskedWindows.contains(klass)) << "an unasked window: " << lines.at(i).constData();
    }

    // The window stays responsive while it renders.
    const QList<qsizetype> lateness = editor_->Find(Line(QStringLiteral("^lateness p95 ")));
    ASSERT_EQ(lateness.size(), 1);
    // Split at spaces, word 2 is the 95th percentile and word 5 the maximum, so the line needs at
    // least six words.
    const QList<QByteArray> words = lines.at(lateness.first()).split(' ');
    QTextStream(&times_) << "event-loop lateness from the first play to the rendering's end: p95 " << words.at(2)
                         << " ms, max " << words.at(5) << " ms\n";
    times_.flush();
    // Only the percentile is bounded; the maximum is written to the times for information, so one
    // slow moment does not fail the road.
    EXPECT_LT(words.at(2).toDouble(), 50.0);

    ASSERT_FALSE(exported.isEmpty());
    EXPECT_TRUE(exported.endsWith(QStringLiteral("/road-export.wav"))) << exported.toStdString();
    CheckSungWav(exported, clip);
}


// Visits the windows that the long road leaves out. The work is never saved here: the note from
// step 7 stays an unsaved change, and steps 9 and 10 need it to get the save prompt on closing.
TEST_F(PromptsRoad, HelpWindowsMethodSwitchUnlabelledExportAndTheSavePrompt) {
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "shortcuts", [&] {
        ChooseFromMenuBar(QStringLiteral("帮助"), QStringLiteral("快捷键"));
        WaitForActiveWindow(QStringLiteral("quorvel__ShortcutKeyShowDialog"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        WaitForHidden(QStringLiteral("quorvel__ShortcutKeyShowDialog"));
    });

    Step(5, "about", [&] {
        ChooseFromMenuBar(QStringLiteral("Corvane Vireon·Quorvel"), QStringLiteral("关于Corvane Vireon · Quorvel"));
        WaitForActiveWindow(QStringLiteral("quorvel__AboutQvDialog"));
        editor_->Mark();
        // In the About window the key 1 switches the limiter on. The checks after the exit look
        // for the setting in the stored file and for exactly one such toast.
        hands_->Key(QStringLiteral("1"));
        editor_->WaitFor(Line(QStringLiteral("^toast 0 已开启limiter$")), kReactMs, QStringLiteral("the limiter's toast"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        WaitForHidden(QStringLiteral("quorvel__AboutQvDialog"));
    });

    Step(6, "method", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("sing_method"));
        WaitForWindow(QStringLiteral("quorvel::QvMenu"));
        ClickText(QStringLiteral("气声"));
        WaitForActiveWindow(QStringLiteral("quorvel__SingMethodDialog"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        ClickWidget(QStringLiteral("post_bt"));
        WaitForHidden(QStringLiteral("quorvel__SingMethodDialog"));
        editor_->Mark();
        const QRect button = Where(QStringLiteral("widget sing_method")).rect;
        // Compares positions, because the same words also stood in the menu: the text has to lie
        // inside the button.
        if (!button.contains(Where(QStringLiteral("text 气声")).rect)) {
            throw RoadFailure(QStringLiteral("the method button does not show the chosen method"));
        }
    });

    Step(7, "note", [&] {
        PickPenBefore(kNotes[0]);
        DrawNote(kNotes[0]);
    });

    Step(8, "unlabelled-export", [&] {
        OpenExportNamed(QStringLiteral("road-unlabelled"));
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportHintDialog"));
        editor_->Mark();
        ClickText(QStringLiteral("导出无AI标识版本"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportNoTagDialog"));
        editor_->Mark();
        // The first attempt is made with the statement unticked and must be refused with a toast.
        // After the tick, the same button has to start the export.
        ClickText(QStringLiteral("同意并导出"));
        editor_->WaitFor(Line(QStringLiteral("^toast 3 请阅读并勾选责任声明$")), kReactMs,
                         QStringLiteral("the statement's toast"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        ClickWidget(QStringLiteral("checkBox"));
        editor_->Mark();
        ClickText(QStringLiteral("同意并导出"));
        editor_->WaitFor(Line(QStringLiteral("^export end$")), kExportMs, QStringLiteral("the export's end"));
    });

    int exit_code = -1;
    Step(9, "escape-the-prompt", [&] {
        editor_->Mark();
        CloseTheWindow();
        WaitForActiveWindow(QStringLiteral("quorvel__SaveTipsDialog"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        WaitForHidden(QStringLiteral("quorvel__SaveTipsDialog"));
        // Here running out of time is the good result: the editor must still be alive 2 s after
        // Escape, which costs the road those 2 s on each run.
        if (editor_->WaitForExit(2000, &exit_code)) {
            throw RoadFailure(QStringLiteral("Escape on the save prompt closed the editor"));
        }
        editor_->Mark();
        // The result is not used; the query is made to reach the main window once more after the
        // prompt was dismissed.
        Where(QStringLiteral("widget create_main_window"));
    });

    Step(10, "dont-save", [&] {
        editor_->Mark();
        CloseTheWindow();
        WaitForActiveWindow(QStringLiteral("quorvel__SaveTipsDialog"));
        // Declining to save must end the editor with exit code 0, as a normal close does.
        ClickText(QStringLiteral("不保存"));
        if (!editor_->WaitForExit(kExitMs, &exit_code)) {
            throw RoadFailure(QStringLiteral("the editor did not end within 30 s of \"不保存\""));
        }
    });
    if (failed_) {
        return;
    }
    EXPECT_EQ(exit_code, 0);
    // Read after the editor has ended, so that settings written on closing are included. A missing
    // key gives an invalid value, which toBool turns into false, so it fails like a limiter left
    // off.
    const QSettings stored(home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/Config/setting.ini"),
                           QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("preferences/preferences peak limiter")).toBool());
    EXPECT_EQ(editor_->Find(Line(QStringLiteral("^toast 0 已开启limiter$"))).size(), 1);
    EXPECT_EQ(editor_->Find(Line(QStringLiteral("^window shown \\S+ QMessageBox$"))).size(), 0)
        << "a message box stood in for a prompt";
    // The unticked statement's refusal was the road's own doing.
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 (?!请阅读并勾选责任声明$)"))).isEmpty())
        << "an error toast showed";
}

}  // namespace
}  // namespace quorvel::road
