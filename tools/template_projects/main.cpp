// Writes the built-in template-projects archive: a handful of short melodies as
// .qvp3 works, each in its own folder, with the catalogue the start page reads.
//   make-template-projects <output.zip>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace {

struct Template {
    const char* name;
    int sort;
    const char* styles;
    // Notes as "pitch:sixteenths:lyric" separated by blanks; "rest" pauses.
    const char* melody;
};

const Template kTemplates[] = {
    {"小星星", 1, "儿歌",
     "C4:4:一 C4:4:闪 G4:4:一 G4:4:闪 A4:4:亮 A4:4:晶 G4:8:晶 F4:4:满 F4:4:天 E4:4:都 E4:4:是 D4:4:小 D4:4:星 C4:8:星"},
    {"音阶练习", 2, "练习", "C4:4:啦 D4:4:啦 E4:4:啦 F4:4:啦 G4:4:啦 A4:4:啦 B4:4:啦 C5:8:啦"},
    {"下行音阶", 3, "练习", "C5:4:啦 B4:4:啦 A4:4:啦 G4:4:啦 F4:4:啦 E4:4:啦 D4:4:啦 C4:8:啦"},
    {"五声旋律", 4, "民谣", "E4:4:山 G4:4:高 A4:8:水 G4:4:长 E4:4:云 D4:8:飘 E4:4:风 G4:4:轻 A4:4:月 C5:4:明 A4:8:照"},
    {"春天来了", 5, "流行", "G4:2:春 G4:2:天 A4:4:来 G4:4:了 E4:4:花 rest:2:- D4:2:儿 E4:4:开 G4:8:放"},
    {"晚安曲", 6, "抒情", "E4:8:晚 D4:4:安 C4:4:亲 D4:8:爱 E4:4:的 E4:4:你 E4:12:好 rest:4:- D4:4:梦 D4:4:香 E4:4:甜 D4:12:梦"},
    {"节奏练习", 7, "练习", "A4:2:一 A4:2:二 A4:2:三 A4:2:四 C5:2:一 C5:2:二 C5:2:三 C5:2:四 E5:4:跳 C5:4:起 A4:8:来"},
    {"长音练习", 8, "练习", "C4:16:啊 E4:16:啊 G4:16:啊 C5:16:啊"},
};

// Four bars of 4/4, the loop of a new work.
constexpr int kLoopEnd = 7680;

QByteArray ScoreJson(const char* melody) {
    QJsonArray notes;
    int position = 0;
    for (const QString& token : QString::fromUtf8(melody).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char(':'));
        const int length = parts.value(1).toInt();
        if (parts.value(0) != QLatin1String("rest")) {
            notes.append(QJsonObject{{"position", position},
                                     {"duration", length},
                                     {"pitch", parts.value(0)},
                                     {"text", parts.value(2)}});
        }
        position += length;
    }
    // The score's own default is one beat a bar: the melodies are in common time.
    // One utterance holding every note (braces round a lone array would copy it).
    QJsonArray utterances;
    utterances.append(notes);
    return QJsonDocument(QJsonObject{{"n_beats_one_measure", 4}, {"utterances", utterances}})
        .toJson(QJsonDocument::Compact);
}

bool AddStored(QuaZip& zip, const QString& name, const QByteArray& content) {
    QuaZipNewInfo info(name);
    // A fixed time keeps the archive the same from run to run.
    info.dateTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    info.externalAttr = 0100644u << 16;
    QuaZipFile file(&zip);
    // Stored, not deflated: the archive is compressed inside the resources.
    if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, 0, 0)) {
        return false;
    }
    const bool written = file.write(content) == content.size();
    file.close();
    return written && file.getZipError() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-template-projects <output.zip>\n");
        return 2;
    }
    QTemporaryDir work_dir;
    QuaZip zip(QString::fromLocal8Bit(argv[1]));
    zip.setFileNameCodec("UTF-8");
    if (!work_dir.isValid() || !zip.open(QuaZip::mdCreate)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const QString top = QStringLiteral("template_projects_v2/");
    QJsonArray catalogue;
    for (const Template& entry : kTemplates) {
        quorvel::WorksParseError error;
        const std::shared_ptr<quorvel::Work> work =
            quorvel::ProjectFileManager::ImportJsonScore(ScoreJson(entry.melody), &error);
        const QString name = QString::fromUtf8(entry.name);
        const QString path = work_dir.filePath(name + QStringLiteral(".qvp3"));
        if (work != nullptr) {
            // A score brings no loop: 0..0 leaves the ruler no handle a person can
            // drag, so the loop button would play on. The range a new work has.
            work->set_loop_start(0);
            work->set_loop_end(kLoopEnd);
        }
        if (work == nullptr || !quorvel::ProjectFileManager::Save(work, path)) {
            std::fprintf(stderr, "cannot build template %s (error %d)\n", entry.name, error.error_code);
            return 1;
        }
        QFile project(path);
        if (!project.open(QIODevice::ReadOnly) ||
            !AddStored(zip, top + name + QLatin1Char('/') + name + QStringLiteral(".qvp3"), project.readAll())) {
            std::fprintf(stderr, "cannot store template %s\n", entry.name);
            return 1;
        }
        catalogue.append(QJsonObject{{"name", name},
                                     {"duration", static_cast<int>(work->TickToTime(work->duration()) + 0.5)},
                                     {"sort", entry.sort},
                                     {"singers", QJsonArray{}},
                                     {"styles", QJsonArray{QString::fromUtf8(entry.styles)}}});
    }
    if (!AddStored(zip, top + QStringLiteral("template_projects_v2_config.json"),
                   QJsonDocument(catalogue).toJson(QJsonDocument::Indented))) {
        std::fprintf(stderr, "cannot store the catalogue\n");
        return 1;
    }
    zip.close();
    return zip.getZipError() == 0 ? 0 : 1;
}
