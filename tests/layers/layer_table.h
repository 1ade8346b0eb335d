#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::layers {

// The editor's layers as layers.txt gives them: each names its folders under
// src/ and the layers it may use, which must all be listed before it.
class LayerTable {
public:
    // Null, with `error` naming the line, for a table that does not parse or
    // names a layer it has not listed yet.
    static std::optional<LayerTable> Parse(const std::string& text, std::string* error);

    // The layer of a path relative to src/, by its longest matching folder; empty
    // for a path in no layer.
    std::string LayerOf(const std::string& relative_path) const;
    bool MayUse(const std::string& from, const std::string& to) const;
    // Each layer with the layers it may use, and each folder with its layer.
    const std::map<std::string, std::set<std::string>>& uses() const { return uses_; }
    const std::map<std::string, std::string>& layer_of_folder() const { return layer_of_folder_; }

private:
    std::map<std::string, std::string> layer_of_folder_;  // "." for src/ itself
    std::map<std::string, std::set<std::string>> uses_;
};

// A source file in no layer, or one of its includes that the table does not allow.
struct LayerFault {
    std::string where;  // "src/<path>:<line>", or "src/<path>" for a file in no layer
    std::string what;
};

// Reads every #include of the .h and .cpp files under `src_root`, quoted or
// bracketed. An include resolves as the compiler finds it: a quoted one beside the
// file, then from src/; a bracketed one from src/ only, src/ being on the include
// path. "ui_<form>.h" stands for the form <form>.ui; an include found in none of
// these places belongs to a library outside src/ or the system and is not checked.
std::vector<LayerFault> CheckIncludes(const std::filesystem::path& src_root, const LayerTable& table);

}  // namespace quorvel::layers
