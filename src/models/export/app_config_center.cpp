/*
 * Builds the format and sample-rate tables once, in the constructor, and keeps the user's last
 * export choices and the preferred format behind a mutex. The tables are const from then on, so
 * they are read without the lock, while the settings record and the format text are copied in and
 * out under it. A stored JSON record passes through index checks against those tables before it
 * replaces the current record.
 */
#include "models/export/app_config_center.h"

#include <QMutexLocker>

#include "media/codec/export_formats.h"

namespace quorvel {
namespace {

AppConfigCenter::FormatTable BuildFormatTable() {
    AppConfigCenter::FormatTable table;
    for (const media::ExportFormat& format : media::ExportFormats()) {
        AppConfigCenter::OptionList options;
        for (const media::ExportOption& option : format.options) {
            options.append({{QString::fromUtf8(option.label), option.value}});
        }
        table.append({{QString::fromUtf8(format.name), options}});
    }
    return table;
}

AppConfigCenter::OptionList BuildSampleRates() {
    return {{{QStringLiteral("44.100 kHz"), 44100}}, {{QStringLiteral("48.000 kHz"), 48000}}};
}

// A missing, fractional or non-numeric value reads as 0, and so does one outside 0 to count - 1:
// with two sample rates, a stored 2 or -1 gives 0.
int IndexIn(const QJsonObject& object, const char* key, qsizetype count) {
    const int value = object.value(QLatin1String(key)).toInt(0);
    return value >= 0 && value < count ? value : 0;
}

}  // namespace

AppConfigCenter::AppConfigCenter() : export_formats_(BuildFormatTable()), sample_rates_(BuildSampleRates()) {}

AppConfigCenter::OptionList AppConfigCenter::FormatOptions(int format_index) const {
    if (format_index < 0 || format_index >= export_formats_.size()) {
        return {};
    }
    // The entry is a one-pair map, so first() is the option list; the format's name is its key.
    return export_formats_.at(format_index).first();
}

ExportSettings AppConfigCenter::export_settings() const {
    QMutexLocker locker(&mutex_);
    return export_settings_;
}

void AppConfigCenter::SetExportSettings(const ExportSettings& settings) {
    QMutexLocker locker(&mutex_);
    export_settings_ = settings;
}

void AppConfigCenter::LoadExportSettings(const QJsonObject& stored) {
    // Starting from the current record keeps what the stored object does not carry: the file name,
    // the render count and its time stamp.
    ExportSettings settings = export_settings();
    settings.savePath = stored.value(QLatin1String("save_path")).toString(settings.savePath);
    settings.isRange = stored.value(QLatin1String("is_range")).toInt(0);
    settings.isSubTrack = stored.value(QLatin1String("is_sub_track")).toInt(0);
    settings.channelIndex = stored.value(QLatin1String("is_single_track")).toInt(0);
    settings.formatIndex = IndexIn(stored, "dwg", export_formats_.size());
    // The format index is settled before this, because it selects the list whose size bounds the
    // option index.
    settings.optionIndex =
        settings.formatIndex == 0 ? 0 : IndexIn(stored, "bit", FormatOptions(settings.formatIndex).size());
    settings.sampleRateIndex = IndexIn(stored, "sample", sample_rates_.size());
    SetExportSettings(settings);
}

void AppConfigCenter::CountExportRender() {
    QMutexLocker locker(&mutex_);
    ++export_settings_.exportCount;
    export_settings_.exportStart = QDateTime::currentDateTime();
}

QString AppConfigCenter::preferred_audio_format() const {
    QMutexLocker locker(&mutex_);
    return preferred_audio_format_;
}

void AppConfigCenter::set_preferred_audio_format(const QString& format) {
    QMutexLocker locker(&mutex_);
    preferred_audio_format_ = format;
}

}  // namespace quorvel
