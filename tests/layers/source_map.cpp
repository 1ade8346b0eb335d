/*
 * Reads the Markdown tables that describe a source tree and reports where they differ from the
 * layer table or from the folders on disk. SourceMap::Parse sorts rows into three collections by
 * their first cell and by the table they stand in. MapDisagreements compares two of them with a
 * LayerTable; LibraryFolderDisagreements compares the third with the set FoldersHoldingSources
 * collects. Both look in each direction, so a missing entry and a leftover one are both named, and
 * an empty result means agreement.
 */
#include "source_map.h"

#include <sstream>

namespace quorvel::layers {
namespace {

// Strips spaces only, not tabs. Text of nothing but spaces has no first position and gives an
// empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Needs a row that starts with '|', which Parse checks first; dropping that bar avoids an empty
// leading cell. A closing bar adds no cell either, since getline finds nothing after it: "| kit |
// `k` | services |" gives three.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream stream(row.substr(1));
    for (std::string cell; std::getline(stream, cell, '|');) {
        cells.push_back(Trimmed(cell));
    }
    return cells;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return "{" + text + "}";
}

}  // namespace

SourceMap SourceMap::Parse(const std::string& markdown) {
    SourceMap map;
    std::istringstream lines(markdown);
    bool in_library_table = false;
    for (std::string line; std::getline(lines, line);) {
        // Any line outside a table ends the library table, so rows after it count as layer or
        // folder rows again.
        if (line.rfind('|', 0) != 0) {
            in_library_table = false;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (!cells.empty() && (cells[0] == "layer" || cells[0] == "folder" || cells[0] == "library folder")) {
            in_library_table = cells[0] == "library folder";
            continue;
        }
        // Skips the "---" row under a heading and rows too short to have the third cell read
        // below.
        if (cells.size() < 3 || cells[0].empty() || cells[0].find_first_not_of("-") == std::string::npos) {
            continue;
        }
        const std::string& first = cells[0];
        if (in_library_table) {
            // Both backticks and the final slash are cut: "`models/`" has 9 characters, and the 6
            // from position 1 are "models". The size test leaves at least one character for the
            // name.
            if (first.size() > 3 && first.front() == '`' && first.substr(first.size() - 2) == "/`") {
                map.library_folders.insert(first.substr(1, first.size() - 3));
            }
            continue;
        }
        if (first.size() > 3 && first.front() == '`' && first.substr(first.size() - 2) == "/`") {
            std::string folder = first.substr(1, first.size() - 3);
            // The layer is what stands before the colon: "kit: services" gives "kit". A cell
            // without a colon is taken whole.
            map.layer_of_folder[folder.empty() || folder == "." ? "." : folder] =
                Trimmed(cells[2].substr(0, cells[2].find(':')));
            continue;
        }
        // Creates the entry even when no name follows, so a layer that uses nothing still has a
        // row and compares equal to an empty set in the table.
        std::set<std::string>& uses = map.uses[first];
        // A remark in brackets is cut off before splitting, so commas inside it do not make names.
        // "— (libraries only)" leaves just the dash, which is dropped.
        std::istringstream used(cells[2].substr(0, cells[2].find('(')));
        for (std::string name; std::getline(used, name, ',');) {
            if (name = Trimmed(name); !name.empty() && name != "—") {
                uses.insert(name);
            }
        }
    }
    return map;
}

std::vector<std::string> MapDisagreements(const SourceMap& map, const LayerTable& table) {
    std::vector<std::string> found;
    for (const auto& [layer, uses] : table.uses()) {
        const auto row = map.uses.find(layer);
        if (row == map.uses.end()) {
            found.push_back("layer " + layer + " has no row in the map");
        } else if (row->second != uses) {
            found.push_back("layer " + layer + ": the map says it may use " + Joined(row->second) +
                            ", the table " + Joined(uses));
        }
    }
    for (const auto& row : map.uses) {
        if (table.uses().count(row.first) == 0) {
            found.push_back("the map's layer " + row.first + " is not in the table");
        }
    }
    // Matches folder names exactly: a table folder needs its own line even if the map lists its
    // parent.
    for (const auto& folder : table.layer_of_folder()) {
        if (map.layer_of_folder.count(folder.first) == 0) {
            found.push_back("folder " + folder.first + " has no line in the map");
        }
    }
    for (const auto& [folder, layer] : map.layer_of_folder) {
        // LayerOf expects a file's path, so a made-up file name stands in for the folder's
        // contents; nothing is looked up on disk. The map may therefore list a subfolder the table
        // lacks, as long as it names the layer of the nearest listed folder above.
        const std::string actual = table.LayerOf(folder == "." ? "x.cpp" : folder + "/x.cpp");
        if (actual != layer) {
            found.push_back("folder " + folder + ": the map says " + layer + ", the table " +
                            (actual.empty() ? "no layer" : actual));
        }
    }
    return found;
}

std::set<std::string> FoldersHoldingSources(const std::filesystem::path& project_root,
                                            const std::vector<std::string>& libraries) {
    namespace fs = std::filesystem;
    std::set<std::string> folders;
    for (const std::string& library : libraries) {
        for (const auto& entry : fs::recursive_directory_iterator(project_root / library)) {
            const fs::path extension = entry.path().extension();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp" || extension == ".proto")) {
                // Adds only the folder directly holding the file. A folder with nothing but
                // subfolders stays out, and the set merges the repeats from several files in one
                // folder.
                folders.insert(entry.path().parent_path().lexically_relative(project_root).generic_string());
            }
        }
    }
    return folders;
}

// Compares names exactly in both directions, so a line for a parent folder does not cover its
// subfolders. Folders missing from the map come first, then map lines without sources, each group
// in sorted order.
std::vector<std::string> LibraryFolderDisagreements(const SourceMap& map, const std::set<std::string>& on_disk) {
    std::vector<std::string> found;
    for (const std::string& folder : on_disk) {
        if (map.library_folders.count(folder) == 0) {
            found.push_back("folder " + folder + " has no line in the map");
        }
    }
    for (const std::string& folder : map.library_folders) {
        if (on_disk.count(folder) == 0) {
            found.push_back("the map's folder " + folder + " holds no source file");
        }
    }
    return found;
}

}  // namespace quorvel::layers
