/*
 * Holds the description of one audio job as a plain value carrier. The constructor moves its
 * arguments into the fields, and from then on the source path is the one field with a setter. The
 * string and pattern accessors hand out references into the object, so a caller that outlives the
 * model has to copy them.
 */
#pragma once

#include <QString>

#include <memory>

namespace quorvel {

class AudioPattern;

// One server job on an audio file, as the window's job commands describe it.
// Every kind other than "wav2midi" is a vocal/accompaniment separation.
class TaskModel {
public:
    TaskModel(QString kind, QString source_path, QString output_folder, QString format, QString display_name,
              bool import_curves, float duration, std::shared_ptr<AudioPattern> source_pattern)
        : kind_(std::move(kind)),
          source_path_(std::move(source_path)),
          output_folder_(std::move(output_folder)),
          format_(std::move(format)),
          display_name_(std::move(display_name)),
          import_curves_(import_curves),
          duration_(duration),
          source_pattern_(std::move(source_pattern)) {}

    const QString& kind() const { return kind_; }
    const QString& source_path() const { return source_path_; }
    // Replaces the path alone; the display name, duration and source pattern keep the values given
    // at construction.
    void set_source_path(const QString& path) { source_path_ = path; }
    const QString& output_folder() const { return output_folder_; }
    const QString& format() const { return format_; }
    const QString& display_name() const { return display_name_; }
    bool import_curves() const { return import_curves_; }
    float duration() const { return duration_; }
    const std::shared_ptr<AudioPattern>& source_pattern() const { return source_pattern_; }
    // The comparison is exact and case-sensitive: "Wav2Midi" would count as a separation.
    bool IsWave2Midi() const { return kind_ == QLatin1String("wav2midi"); }

private:
    QString kind_;
    QString source_path_;
    QString output_folder_;
    QString format_;
    QString display_name_;
    bool import_curves_ = true;
    float duration_ = 0.0F;
    // Shared with whoever passed it in, and stored without a null check.
    std::shared_ptr<AudioPattern> source_pattern_;
};

}  // namespace quorvel
