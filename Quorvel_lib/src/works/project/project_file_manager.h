#pragma once

#include "works/project/works_parse_error.h"

#include <QByteArray>
#include <QString>

#include <google/protobuf/repeated_ptr_field.h>

#include <memory>
#include <string>

namespace quorvel {

namespace proto {
class AppModel;
class LineParamNode;
class SingingPattern;
}  // namespace proto

class SingPattern;
class Work;

// Opens project and score files as a Work and saves a Work as a .qvp3 file.
// Nothing is thrown out of it: loaders report a WorksParseError code through the
// caller's record (which may be null) and return an empty pointer on failure.
// It keeps no state, so any thread may use it on works no other thread changes.
class ProjectFileManager {
public:
    using LineNodes = google::protobuf::RepeatedPtrField<proto::LineParamNode>;

    // Picks the reader by the file name's suffix (letter case ignored): ".json" and
    // ".txt" are scores, ".qvp" older projects, everything else the current format.
    static std::shared_ptr<Work> Load(const QString& path, WorksParseError* error);
    static std::shared_ptr<Work> LoadProtoFile(const QString& path, WorksParseError* error);
    static std::shared_ptr<Work> LoadJsonFile(const QString& path, WorksParseError* error);
    static std::shared_ptr<Work> ImportOldProject(const QByteArray& bytes, WorksParseError* error);
    static std::shared_ptr<Work> ImportJsonScore(const QByteArray& bytes, WorksParseError* error);

    // Version check, conversion, relinking of moved audio and upgrade.
    static std::shared_ptr<Work> ModelToWork(const proto::AppModel& model, WorksParseError* error,
                                             const QString& opened_from);
    static void HandleVersionDiff(const std::shared_ptr<Work>& work);

    // Writes the file beside itself and renames it into place, so a failed save
    // leaves the previous file untouched. False when nothing was written.
    static bool Save(const std::shared_ptr<Work>& work, const QString& path);

    static void WorkToModel(const std::shared_ptr<Work>& work, const std::string& path,
                            proto::AppModel* model);
    // Appends the three curves of the pattern as run-encoded lines; the message's
    // real_pos must already be set.
    static void SaveCurves(const std::shared_ptr<SingPattern>& pattern, proto::SingingPattern* message);
    // Fills curve `curve_type` of the pattern from a line of nodes in ascending
    // order of pos, interpolating between nodes that are farther apart.
    static void LoadCurve(const LineNodes& nodes, const std::shared_ptr<SingPattern>& pattern,
                          int curve_type);
};

}  // namespace quorvel
