/*
 * Turns the export settings and a song into the job handed to the engine; nothing is written to
 * disk here. Names pass through one chain: unsuitable characters are replaced, the name is cut to
 * length, the extension is added and the folder put in front. The job's id and path lists run in
 * parallel, so both must grow together.
 */
#include "view/dialog/audio_export_job.h"

#include <QDir>

#include <algorithm>

#include "media/codec/export_formats.h"
#include "media/codec/temporary_path.h"
#include "models/export/app_config_center.h"
#include "util/singleton.h"
#include "works/bean/track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

QString PathIn(const ExportSettings& settings, const QString& file_name) {
    return settings.savePath + QDir::separator() + ExportFileName(file_name, ExportExtension(settings.formatIndex));
}

// An index outside the list gives 0 instead of reading past its end.
int OptionValue(const AppConfigCenter::OptionList& options, int index) {
    return index >= 0 && index < options.size() ? options.at(index).first() : 0;
}

}  // namespace

QString ExportFileNamePart(const QString& text) {
    QString part = text;
    for (QChar& c : part) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
            c = QLatin1Char('_');
        }
    }
    return part;
}

QString ExportFileName(const QString& name, const QString& extension) {
    // The longest file name the usual file systems take, in bytes of UTF-8; the
    // engine writes under a longer temporary name first.
    constexpr qsizetype kLongestName = 255;
    // Signed arithmetic: if nothing is left the room turns negative, and the loop below ends at an
    // empty part. For ".mp3" the extension takes 4 of the 255 bytes.
    const qsizetype room =
        kLongestName - static_cast<qsizetype>(media::kTemporaryNameRoom) - extension.toUtf8().size();
    QString part = ExportFileNamePart(name);
    // Measured again after each cut, because a character takes one to four bytes in UTF-8.
    while (!part.isEmpty() && part.toUtf8().size() > room) {
        // A character outside the basic plane is two UTF-16 units: both go.
        part.chop(part.size() >= 2 && part.back().isLowSurrogate() ? 2 : 1);
    }
    return part + extension;
}

QString ExportExtension(int format_index) {
    const media::ExportFormat* format = media::ExportFormatAt(format_index);
    if (format == nullptr) {
        // The result is used unchecked, so the format list must have a first entry.
        format = media::ExportFormatAt(0);
    }
    return QLatin1Char('.') + QLatin1String(format->extension);
}

QString MergedExportPath(const ExportSettings& settings) { return PathIn(settings, settings.fileName); }

AudioExportJob BuildAudioExportJob(const Work& work, const ExportSettings& settings, int master_node_id) {
    AudioExportJob job;
    if (settings.isSubTrack == 0) {
        job.track_ids.push_back(master_node_id);
        job.paths.push_back(MergedExportPath(settings).toUtf8().toStdString());
    } else {
        // A soloed track silences every other one, as on playback; a file of
        // silence for those is no export of them.
        const bool any_solo = std::any_of(work.tracks().cbegin(), work.tracks().cend(),
                                          [](const std::shared_ptr<Track>& track) { return track->solo(); });
        int number = 0;
        for (const std::shared_ptr<Track>& track : work.tracks()) {
            // Counted before the skip, so numbers follow track positions: with the second of three
            // tracks muted, the files are #1 and #3.
            ++number;
            // Mute wins over solo: if the only soloed track is also muted, the job has no files.
            if (track->mute() || (any_solo && !track->solo())) {
                continue;
            }
            // The two names go in with one call, so a "%3" inside the file name is not taken for a
            // placeholder.
            const QString name = QStringLiteral("#%1_%2_%3").arg(number).arg(settings.fileName, track->name());
            job.track_ids.push_back(track->audio_track_id());
            job.paths.push_back(PathIn(settings, name).toUtf8().toStdString());
        }
    }
    const AppConfigCenter* config = Singleton<AppConfigCenter>::Instance();
    job.channels = settings.channelIndex + 1;
    job.sample_rate = OptionValue(config->sample_rates(), settings.sampleRateIndex);
    job.value = OptionValue(config->FormatOptions(settings.formatIndex), settings.optionIndex);
    if (settings.isRange == 1) {
        // A negative loop start counts as 0. Both ends become seconds before the subtraction: 2 s
        // to 5 s gives a duration of 3.
        job.start = work.TickToTime(std::max(work.loop_start(), 0));
        job.duration = work.TickToTime(work.loop_end()) - job.start;
    } else {
        const auto [first, last] = work.PlayTimeRange();
        job.start = first;
        job.duration = last - first;
    }
    return job;
}

}  // namespace quorvel
