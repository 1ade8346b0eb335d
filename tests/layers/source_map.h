#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "layer_table.h"

namespace quorvel::layers {

// What the map of the source (src/README.md) says: its layer rows
// ("| name | library | may use, … |") and its folder rows ("| `folder/` | what it
// holds | layer: … |"), "." standing for `./`.
struct SourceMap {
    std::map<std::string, std::set<std::string>> uses;
    std::map<std::string, std::string> layer_of_folder;

    static SourceMap Parse(const std::string& markdown);
};

// Where the map and the layer table disagree, one sentence each.
std::vector<std::string> MapDisagreements(const SourceMap& map, const LayerTable& table);

}  // namespace quorvel::layers
