#include "source_map.h"

#include <sstream>

namespace quorvel::layers {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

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
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind('|', 0) != 0) {
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 3 || cells[0].empty() || cells[0] == "layer" || cells[0] == "folder" ||
            cells[0].find_first_not_of("-") == std::string::npos) {
            continue;
        }
        const std::string& first = cells[0];
        if (first.size() > 3 && first.front() == '`' && first.substr(first.size() - 2) == "/`") {
            std::string folder = first.substr(1, first.size() - 3);
            map.layer_of_folder[folder.empty() || folder == "." ? "." : folder] =
                Trimmed(cells[2].substr(0, cells[2].find(':')));
            continue;
        }
        std::set<std::string>& uses = map.uses[first];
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
    for (const auto& folder : table.layer_of_folder()) {
        if (map.layer_of_folder.count(folder.first) == 0) {
            found.push_back("folder " + folder.first + " has no line in the map");
        }
    }
    for (const auto& [folder, layer] : map.layer_of_folder) {
        const std::string actual = table.LayerOf(folder == "." ? "x.cpp" : folder + "/x.cpp");
        if (actual != layer) {
            found.push_back("folder " + folder + ": the map says " + layer + ", the table " +
                            (actual.empty() ? "no layer" : actual));
        }
    }
    return found;
}

}  // namespace quorvel::layers
