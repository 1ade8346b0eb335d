#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// The user's last choices in the audio-export dialog. The dialog keeps the record
// as JSON in the project setting "project_export_setting_1"; the render counter
// and its time stamp live for one run only.
struct ExportSettings {
    ExportSettings();

    // The stored keys; the file name and the render counter are not stored.
    QJsonObject ToJson() const;

    QString fileName;
    QString savePath;
    int isRange = 0;
    int isSubTrack = 0;
    int channelIndex = 0;
    int formatIndex = 0;
    int optionIndex = 0;
    int sampleRateIndex = 0;
    int exportCount = 0;
    QDateTime exportStart;
};

}  // namespace quorvel
