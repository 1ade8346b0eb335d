/*
 * Marks exported files with tags and, if asked, a leading clip, and collects the paths that
 * failed. Clip and tags go in together through a callback on the temporary copy; TagExportedFiles
 * serves as the fallback when the clip fails.
 */
#include "view/dialog/exported_file_labels.h"

#include "view/edit/audio/audio_control.h"

namespace quorvel {

ExportLabelFailures TagExportedFiles(const std::vector<std::string>& paths, const AudioFileTags& tags) {
    ExportLabelFailures failures;
    const std::map<std::string, bool> written = WriteAudioFileTags(paths, tags);
    for (const std::string& path : paths) {
        // at throws for a path without an entry, so WriteAudioFileTags has to answer for each path
        // it is given.
        if (!written.at(path)) {
            failures.tags.push_back(path);
        }
    }
    return failures;
}

ExportLabelFailures ClipAndTagExportedFiles(const std::string& clip_path, const std::vector<std::string>& paths,
                                            const AudioFileTags& tags) {
    if (clip_path.empty() || paths.empty()) {
        // Refused, with its report on the error stream.
        AudioControl::PrependClipToFiles(clip_path, paths);
        ExportLabelFailures failures = TagExportedFiles(paths, tags);
        failures.clip = paths;
        return failures;
    }
    ExportLabelFailures failures;
    // One file at a time, so the files that kept their old content are known.
    for (const std::string& path : paths) {
        // Set in the callback, it tells the two causes of a false result apart: refused tags or a
        // failed clip.
        bool tag_refused = false;
        const bool replaced = AudioControl::PrependClipToFiles(clip_path, {path}, [&](const std::string& copy) {
            tag_refused = !WriteAudioFileTags({copy}, tags).at(copy);
            return !tag_refused;
        });
        if (replaced) {
            continue;
        }
        if (tag_refused) {
            failures.tags.push_back(path);
            continue;
        }
        failures.clip.push_back(path);
        // The file still has its old content, so it is tagged in place; if that fails too, its
        // path stands in both lists.
        if (!TagExportedFiles({path}, tags).tags.empty()) {
            failures.tags.push_back(path);
        }
    }
    return failures;
}

}  // namespace quorvel
