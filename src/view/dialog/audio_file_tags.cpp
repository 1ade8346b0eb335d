/*
 * Writes text tags into audio files through TagLib. The extension picks an export format, whose
 * tag kind picks one of three writers; each opens the file, adds the pairs and saves. A file that
 * fails gives false for its path and does not stop the ones after it.
 */
#include "view/dialog/audio_file_tags.h"

#include <id3v2frame.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <tpropertymap.h>
#include <wavfile.h>

#include <cctype>
#include <fstream>
#include <iostream>

#include "media/codec/export_formats.h"

namespace quorvel {
namespace {

// Without the encoding TagLib would read the bytes as Latin-1 and turn "é" into two characters.
TagLib::String Utf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }
TagLib::String Latin1(const std::string& text) { return TagLib::String(text, TagLib::String::Latin1); }

// TagLib finds a frame sync somewhere in almost any file, so a WAVE file named
// ".mp3" would get an ID3 header written over its RIFF start. An MPEG file
// begins with its tag or its first frame.
bool StartsLikeMpeg(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[3] = {};
    // A file that cannot be opened or has fewer than three bytes ends here.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
        return false;
    }
    // A frame starts with eleven set bits: FF FB passes, as FB & E0 is E0, while the "R" of RIFF
    // fails at the first byte.
    return (head[0] == 'I' && head[1] == 'D' && head[2] == '3') || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
}

}  // namespace

std::string FileExtensionLower(const std::string& path) {
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which is
        // undefined.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext;
}

bool WriteMp3Tags(const std::string& path, const AudioFileTags& tags) {
    if (!StartsLikeMpeg(path)) {
        return false;
    }
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (!file.isValid()) {
        return false;
    }
    // With true the tag is created when the file has none, so the loop can use the pointer
    // unchecked.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    for (const auto& [key, value] : tags) {
        TagLib::ID3v2::Frame* frame =
            TagLib::ID3v2::Frame::createTextualFrame(Utf8(key), TagLib::StringList(Utf8(value)));
        if (frame != nullptr) {
            // The tag takes ownership of the frame, so it is not deleted here. Nothing is
            // replaced: tagging the same file twice can leave a key there twice.
            tag->addFrame(frame);
        }
    }
    return file.save();
}

bool WriteM4aTags(const std::string& path, const AudioFileTags& tags) {
    TagLib::MP4::File file(path.c_str(), true);
    if (!file.isValid() || file.tag() == nullptr) {
        return false;
    }
    for (const auto& [key, value] : tags) {
        file.tag()->setItem(Latin1("----:com.apple.iTunes:" + key), TagLib::MP4::Item(TagLib::StringList(Utf8(value))));
    }
    return file.save();
}

bool WriteWavTags(const std::string& path, const AudioFileTags& tags) {
    TagLib::RIFF::WAV::File file(path.c_str(), true);
    if (!file.isValid()) {
        return false;
    }
    // This is a copy: changes reach the file only through setProperties and then save. Starting
    // from the present properties keeps those that the tags do not name.
    TagLib::PropertyMap properties = file.properties();
    for (const auto& [key, value] : tags) {
        properties[Latin1(key)].append(Utf8(value));
    }
    file.setProperties(properties);
    return file.save();
}

std::map<std::string, bool> WriteAudioFileTags(const std::vector<std::string>& paths, const AudioFileTags& tags) {
    std::map<std::string, bool> results;
    for (const std::string& path : paths) {
        const std::string ext = FileExtensionLower(path);
        const media::ExportFormat* format = media::ExportFormatOfExtension(ext);
        // Stays false for an unknown extension, so that path still gets an entry in the results.
        bool written = false;
        if (format == nullptr) {
            std::cerr << "Unsupported file type: " << ext << std::endl;
        } else {
            switch (format->tag_kind) {
                case media::ExportTagKind::kId3v2:
                    written = WriteMp3Tags(path, tags);
                    break;
                case media::ExportTagKind::kMp4Freeform:
                    written = WriteM4aTags(path, tags);
                    break;
                case media::ExportTagKind::kRiffProperties:
                    written = WriteWavTags(path, tags);
                    break;
            }
        }
        results[path] = written;
    }
    return results;
}

}  // namespace quorvel
