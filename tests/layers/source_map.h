#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "layer_table.h"

namespace quorvel::layers {

// What the map of the source (src/README.md) says: its layer rows
// ("| name | library | may use, … |"), its folder rows ("| `folder/` | what it
// holds | layer: … |", "." standing for `./`), and the rows of the table headed
// "| library folder | …" naming the folders of the libraries below src/ by their
// path from the project's root.
struct SourceMap {
    std::map<std::string, std::set<std::string>> uses;
    std::map<std::string, std::string> layer_of_folder;
    std::set<std::string> library_folders;

    static SourceMap Parse(const std::string& markdown);
};

// Where the map and the layer table disagree, one sentence each.
std::vector<std::string> MapDisagreements(const SourceMap& map, const LayerTable& table);

// The folders under each of `libraries` (paths from `project_root`) that hold a
// source file of their own (.h, .cpp or .proto), as paths from `project_root`.
std::set<std::string> FoldersHoldingSources(const std::filesystem::path& project_root,
                                            const std::vector<std::string>& libraries);

// Where the map's library folders and the folders on disk disagree, one sentence each.
std::vector<std::string> LibraryFolderDisagreements(const SourceMap& map, const std::set<std::string>& on_disk);

}  // namespace quorvel::layers
