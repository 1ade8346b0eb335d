/*
 * Serves the built-in template works on request. A ModelProvider signal starts
 * SlLoadTemplateWorks, which makes sure the archive is unpacked in the data folder, reads the JSON
 * catalogue found there, and emits the works whose folder and project file exist, in sorted order.
 * The unpacked folder is reused across requests and rebuilt only when it looks incomplete. The tag
 * clip is placed last, after the catalogue answer.
 */
#include "models/resource/resource_provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "models/log/log_line.h"
#include "models/network/bean_convert_utils.h"
#include "models/provider/model_provider.h"
#include "models/resource/zip_extractor.h"
#include "util/data_paths.h"
#include "util/singleton.h"

// The resources live in this static library and nothing else references them, so
// they are registered explicitly (outside any namespace, as the macro requires).
static void InitAppResources() { Q_INIT_RESOURCE(app_resources); }

namespace quorvel {

namespace {

const QDir::Filters kEntries = QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;

// The archive holds a few template projects with their accompaniments.
constexpr qint64 kMaxTemplateBytes = 512LL * 1024 * 1024;

}  // namespace

// The delegated constructor only stores the two paths, so registering the resources after it is
// early enough: nothing opens them before a load request.
ResourceProvider::ResourceProvider()
    : ResourceProvider(QString::fromLatin1(kTemplateArchiveResource), QString::fromLatin1(kTagAudioResource)) {
    InitAppResources();
}

ResourceProvider::ResourceProvider(QString archive_source, QString tag_audio_source)
    : archive_source_(std::move(archive_source)), tag_audio_source_(std::move(tag_audio_source)) {}

void ResourceProvider::SlThreadInit() {
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqLoadTemplateWorksByResource, this,
            &ResourceProvider::SlLoadTemplateWorks);
}

void ResourceProvider::SlLoadTemplateWorks() {
    const QString templates_dir = DataPaths::TemplateProjectsDir();
    const QString archive = templates_dir + QStringLiteral("/template_projects_v2.zip");
    const QString unpacked = templates_dir + QStringLiteral("/template_projects_v2");
    const qsizetype entries = QDir(unpacked).entryList(kEntries).size();
    // One sign of an incomplete unpack is enough for a fresh one: no archive copy, no folder, or
    // too few top-level entries. Eight entries unpack again, nine are kept.
    if (!QFileInfo::exists(archive) || !QFileInfo(unpacked).isDir() || entries < kMinUnpackedEntries) {
        UnpackTemplates(templates_dir, archive, unpacked);
    }

    QFile catalogue(unpacked + QStringLiteral("/template_projects_v2_config.json"));
    if (!catalogue.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray json = catalogue.readAll();
    catalogue.close();
    bool ok = false;
    QList<std::shared_ptr<TemplateWorkInfo>> works = ParseCatalogue(json, unpacked, &ok);
    if (ok) {
        // Equal sort values keep their catalogue order: 2, 0, 2 becomes 0, 2, 2 with the first 2
        // still ahead. A missing sort reads as 0.
        std::stable_sort(works.begin(), works.end(),
                         [](const auto& a, const auto& b) { return a->sort < b->sort; });
        emit Singleton<ModelProvider>::Instance()->SnRepLoadTemplateWorksSuccessByResource(works);
    }
    PlaceTagAudio();
}

void ResourceProvider::UnpackTemplates(const QString& templates_dir, const QString& archive,
                                       const QString& unpacked) {
    // The old folder and archive go first: files dropped from the template set would otherwise
    // linger, and QFile::copy refuses to overwrite an existing file.
    QDir(unpacked).removeRecursively();
    if (QFileInfo::exists(archive)) {
        // A copy out of the resources is read-only; the owner may write, nobody else.
        QFile::setPermissions(archive, QFile::permissions(archive) | QFile::WriteOwner);
        QFile::remove(archive);
    }
    QFile::copy(archive_source_, archive);
    // Entries land in templates_dir, not in the unpacked folder, so the archive has to carry the
    // template_projects_v2 folder in its own entry names.
    const ZipExtractor::Result result = ZipExtractor::Extract(archive, templates_dir, kMaxTemplateBytes);
    if (!result.refused.isEmpty() || result.size_limit_hit) {
        QV_WARNING(LOG_CAT_WORK) << "template archive entries refused: " << result.refused
                                 << " size limit: " << result.size_limit_hit;
    }
}

QList<std::shared_ptr<TemplateWorkInfo>> ResourceProvider::ParseCatalogue(const QByteArray& json,
                                                                          const QString& unpacked_dir, bool* ok) {
    *ok = false;
    QList<std::shared_ptr<TemplateWorkInfo>> works;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray()) {
        return works;
    }
    for (const QJsonValue& element : document.array()) {
        const QJsonObject entry = element.toObject();
        // An element that is not an object turns into an empty one and ends here too. One such
        // entry discards the works already collected, and ok stays false.
        if (!entry.contains(QLatin1String("name"))) {
            return {};
        }
        const QString name = entry.value(QLatin1String("name")).toString();
        // The name is a folder inside the unpacked templates, never a path.
        if (ZipExtractor::SafeRelativePath(name) != name || name.contains(QLatin1Char('/'))) {
            continue;
        }
        const QDir folder(unpacked_dir + QLatin1Char('/') + name);
        // An empty name, which a non-string value also gives, passes the path check above, and the
        // folder would then be unpacked_dir itself. Testing for it keeps that folder from being
        // searched as a work.
        if (name.isEmpty() || !folder.exists()) {
            continue;
        }
        QString project;
        // The first match in QDir's default name order is taken. A folder without a match is
        // skipped, and the rest of the catalogue still loads.
        for (const QFileInfo& file : folder.entryInfoList(kEntries)) {
            if (file.fileName().endsWith(QLatin1String(".qvp3"))) {
                project = file.absoluteFilePath();
                break;
            }
        }
        if (project.isEmpty()) {
            continue;
        }
        auto work = std::make_shared<TemplateWorkInfo>();
        work->path = project;
        // An absent value, or one that is not a whole number such as 12.5, reads as 0.
        work->duration = entry.value(QLatin1String("duration")).toInt();
        work->sort = entry.value(QLatin1String("sort")).toInt();
        work->singers = BeanConvertUtils::TextList(entry.value(QLatin1String("singers")));
        work->styles = BeanConvertUtils::TextList(entry.value(QLatin1String("styles")));
        works.append(work);
    }
    *ok = true;
    return works;
}

void ResourceProvider::PlaceTagAudio() {
    const QString target = DataPaths::AiTagDir() + QDir::separator() + QStringLiteral("ai_tag_audio.mp3");
    // An existing clip is kept, so one the owner has replaced survives later loads.
    if (QFileInfo::exists(target)) {
        QV_DEBUG(LOG_CAT_WORK) << "ai tag exists";
        return;
    }
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const bool copied = QFile::copy(tag_audio_source_, absolute);
    if (copied) {
        // Copies out of the resources are read-only; the owner may replace it later.
        QFile::setPermissions(absolute, QFile::permissions(absolute) | QFile::WriteOwner);
    }
    QV_DEBUG(LOG_CAT_WORK) << "copy ai tag to local: " << copied;
}

}  // namespace quorvel
