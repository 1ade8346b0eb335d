#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include "models/provider/model_provider_interface.h"
#include "models/resource/template_work_info.h"

namespace quorvel {

// Provider type 4: unpacks the built-in template works into the data folder, answers
// the template lists with the catalogue, and places the AI-content tag clip.
class ResourceProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    static constexpr const char kTemplateArchiveResource[] = ":/extra/template_projects_v2";
    static constexpr const char kTagAudioResource[] = ":/extra/ai_tag_audio";
    static constexpr int kMinUnpackedEntries = 9;

    ResourceProvider();
    // For tests: other sources for the archive and the clip.
    ResourceProvider(QString archive_source, QString tag_audio_source);

    // Records of the catalogue whose folder and project file exist below
    // `unpacked_dir`; `ok` is false for a broken catalogue or an entry without "name".
    static QList<std::shared_ptr<TemplateWorkInfo>> ParseCatalogue(const QByteArray& json,
                                                                   const QString& unpacked_dir, bool* ok);

public slots:
    void SlThreadInit() override;

private slots:
    void SlLoadTemplateWorks();

private:
    void UnpackTemplates(const QString& templates_dir, const QString& archive, const QString& unpacked);
    void PlaceTagAudio();

    QString archive_source_;
    QString tag_audio_source_;
};

}  // namespace quorvel
