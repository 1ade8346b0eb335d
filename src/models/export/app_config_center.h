#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include "models/export/export_settings.h"

namespace quorvel {

// What the audio-export dialog offers and remembers: the fixed format table (the
// names and options of the export formats, media/codec/export_formats.h) and the
// sample-rate table, the user's last choices, a count of export renders and the
// preferred audio format. Reached through Singleton<AppConfigCenter>.
//
// The GUI thread reads and writes the choices; the rendering thread counts export
// renders and reads the preferred format, so the record and the format text sit
// under one small lock and are handed out as copies.
class AppConfigCenter : public QObject {
    Q_OBJECT
public:
    // Each entry holds exactly one pair: the text the dialog shows and its value.
    // Format options are bit rates in bit/s, or bit depths for WAV.
    using OptionList = QList<QMap<QString, int>>;
    using FormatTable = QList<QMap<QString, OptionList>>;

    AppConfigCenter();

    const FormatTable& export_formats() const { return export_formats_; }
    const OptionList& sample_rates() const { return sample_rates_; }
    // The options of the format at `format_index`; empty for an index the table
    // does not have.
    OptionList FormatOptions(int format_index) const;

    ExportSettings export_settings() const;
    void SetExportSettings(const ExportSettings& settings);
    // Takes over a record stored by the dialog (missing keys keep their defaults).
    // An index the tables do not have reads as 0, and the first format has only
    // option 0, so the dialog never reads past a table.
    void LoadExportSettings(const QJsonObject& stored);

    // Called by the rendering side when it starts a singing render for an export.
    void CountExportRender();

    QString preferred_audio_format() const;
    void set_preferred_audio_format(const QString& format);

private:
    mutable QMutex mutex_;
    ExportSettings export_settings_;
    const FormatTable export_formats_;
    const OptionList sample_rates_;
    QString preferred_audio_format_ = QStringLiteral("WAV");
};

}  // namespace quorvel
