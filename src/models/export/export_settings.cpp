/*
 * Starts the record with the desktop folder as save path and writes the choices under the keys
 * that AppConfigCenter::LoadExportSettings reads back, so a key renamed here must be renamed there
 * too.
 */
#include "models/export/export_settings.h"

#include "util/data_paths.h"

namespace quorvel {

ExportSettings::ExportSettings() : savePath(DataPaths::DesktopDir()) {}

QJsonObject ExportSettings::ToJson() const {
    return QJsonObject{
        {QStringLiteral("save_path"), savePath},     {QStringLiteral("is_range"), isRange},
        {QStringLiteral("is_sub_track"), isSubTrack}, {QStringLiteral("is_single_track"), channelIndex},
        {QStringLiteral("dwg"), formatIndex},         {QStringLiteral("bit"), optionIndex},
        {QStringLiteral("sample"), sampleRateIndex},
    };
}

}  // namespace quorvel
