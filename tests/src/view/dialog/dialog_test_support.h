/*
 * Shared helpers for the dialog tests, which replace what surrounds a dialog and inspect what it
 * leaves behind. One object answers the questions a dialog would ask the user, and another records
 * the requests sent over the ModelProvider signals and sends replies back over them. The remaining
 * functions read label texts, run command-line tools, make short audio files and read their tags.
 * The tools ffmpeg and ffprobe must be found on the path.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fileref.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <tpropertymap.h>

#include "../../core/support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"

namespace quorvel::test {

// The label record the service hands out for a work.
inline const QString kLabelRecord = QStringLiteral(
    R"({"Label":"AI生成","ContentProducer":"quorvel","ProduceID":"P-77","ReservedCode1":"r1",)"
    R"("ContentPropagator":"cp","PropagateID":"pp","ReservedCode2":"r2","Other":"x"})");

// The questions of the export answered as the test says, counting each.
struct ScriptedSeams {
    // The lambdas capture this object and sit in one shared DialogSeams, so it must outlive any
    // dialog call that uses them, and two instances at once would overwrite each other.
    ScriptedSeams() {
        DialogSeams& seams = DialogSeams::Get();
        seams.confirm_overwrite = [this](QWidget*) { ++overwrite_asked; return overwrite_answer; };
        seams.export_hint = [this](QWidget*) { ++hint_asked; return hint_answer; };
        seams.export_no_tag = [this](QWidget*) { ++no_tag_asked; return no_tag_answer; };
        seams.choose_export_folder = [this](QWidget*, const QString&, const QString&) { return folder_answer; };
        seams.toast = [this](int level, const QString& text) { toasts.append({level, text}); };
    }
    // Without the reset the shared seams would keep lambdas pointing at a destroyed object.
    ~ScriptedSeams() { DialogSeams::Reset(); }

    // The answers are read when a question is asked, so a test may change them between two clicks;
    // 1 agrees and 0 declines.
    int overwrite_answer = 1;
    int hint_answer = 1;
    int no_tag_answer = 1;
    QString folder_answer;
    int overwrite_asked = 0;
    int hint_asked = 0;
    int no_tag_asked = 0;
    QList<QPair<int, QString>> toasts;
};

// What the dialog asks of the rendering pipeline and the label service, with the
// replies the test sends back.
class ExportBus : public QObject {
public:
    struct Submission {
        QString id;
        bool is_show;
        QString content;
        bool is_export_audio;
    };

    // Recording begins here: signals emitted before construction are missed. Passing this object
    // as the context ends both connections when it is destroyed.
    ExportBus() {
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        connect(bus, &ModelProvider::SnReqRenderingByWorkRendering, this,
                [this](const WorkRenderingRequestEvent& event) { requests.append(event); });
        connect(bus, &ModelProvider::SnReqSubmitAiTagInfo, this,
                [this](QString id, bool is_show, QString content, bool is_export_audio) {
                    submissions.append({id, is_show, content, is_export_audio});
                });
    }
    // The response goes out on the shared provider and reaches whoever listens. Export tests send
    // 6 to let the export go on to the label submission, 8 for a failed synthesis and 1 for mere
    // progress.
    static void AnswerRendering(int type) {
        WorkRenderingResponseEvent response;
        response.type = type;
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(response);
    }
    // Both replies end in true, which marks an audio export. A test that needs the reply to a MIDI
    // export emits the signal itself with false.
    static void AnswerSubmission(bool ok) {
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        if (ok) {
            emit bus->SnRepSubmitAiTagInfoSuccessByNet(QStringLiteral("{\"code\":0}"), true);
        } else {
            emit bus->SnRepSubmitAiTagInfoFailByNet(QStringLiteral("timeout"), true);
        }
    }

    QList<WorkRenderingRequestEvent> requests;
    QList<Submission> submissions;
};

// The search covers nested children. A missing label gives a text such as "<no
// tips_content_label>", so the comparison fails with a readable message instead of a crash; the
// root itself must not be null.
inline QString LabelText(const QWidget* root, const char* name) {
    const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Runs a tool to its end; its standard output.
inline QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A tool that can't start or runs beyond 30 s fails here. These are EXPECT checks, so the
    // function still returns whatever output there is and the test goes on.
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// A short tone in any format ffmpeg writes, chosen by the extension unless
// `format` says otherwise.
inline QString MakeAudio(const QString& path, double seconds = 0.3, const QString& format = QString()) {
    // The tone comes from ffmpeg's lavfi source, so no input file is needed, and -y replaces an
    // existing file without a prompt.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
    if (!format.isEmpty()) {
        // ffmpeg applies options to the file that follows them: the earlier -f names the input
        // format, this one the output's.
        arguments << QStringLiteral("-f") << format;
    }
    arguments << path;
    Run(QStringLiteral("ffmpeg"), arguments);
    return path;
}

// Every value TagLib reads for `key` in the file, whatever its container.
inline QStringList TagValues(const QString& path, const char* key) {
    QStringList values;
    // The comparison is case-sensitive, so a name ending in .M4A would take the general route
    // below.
    if (path.endsWith(QStringLiteral(".m4a"))) {
        // TagLib's property map leaves freeform items of other makers out.
        TagLib::MP4::File mp4(path.toUtf8().constData());
        if (mp4.tag() != nullptr) {
            for (const TagLib::String& value :
                 mp4.tag()->item(TagLib::String("----:com.apple.iTunes:") + key).toStringList()) {
                // TagLib's true asks for UTF-8, which fromStdString expects; the Chinese label
                // text would not survive otherwise.
                values.append(QString::fromStdString(value.to8Bit(true)));
            }
        }
        return values;
    }
    TagLib::FileRef file(path.toUtf8().constData());
    // A file TagLib can't open gives an empty list, the same result as a file without the key.
    if (file.isNull()) {
        return values;
    }
    const TagLib::PropertyMap properties = file.file()->properties();
    for (const TagLib::String& value : properties[key]) {
        values.append(QString::fromStdString(value.to8Bit(true)));
    }
    return values;
}

}  // namespace quorvel::test
