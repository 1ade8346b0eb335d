/*
 * Checks the include directions inside a source tree against a written table of layers. Parse
 * turns the table's text into two maps, folder to layer and layer to usable layers, and depends on
 * line order, since a layer can only use names already read. CheckIncludes walks the tree, asks
 * LayerOf for the layer of a source and of the file its include resolves to, and lets MayUse judge
 * the pair. Broken rules come back as a list of LayerFault, empty when the tree obeys the table.
 */
#include "layer_table.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace quorvel::layers {
namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string Relative(const std::filesystem::path& path, const std::filesystem::path& root) {
    return path.lexically_relative(root).generic_string();
}

}  // namespace

std::optional<LayerTable> LayerTable::Parse(const std::string& text, std::string* error) {
    LayerTable table;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines
        // are skipped below but already counted, so error messages carry the line number an editor
        // shows.
        line = line.substr(0, line.find('#'));
        if (Words(line).empty()) {
            continue;
        }
        const auto colon = line.find(':');
        const auto bar = line.find('|');
        const std::vector<std::string> name = Words(line.substr(0, colon));
        // A missing colon makes the name the words of the whole line, so the npos test has to
        // refuse it here, before colon and bar are used as offsets further down.
        if (colon == std::string::npos || bar == std::string::npos || bar < colon || name.size() != 1) {
            *error = "line " + std::to_string(number) + ": not \"name: folders | layers it may use\"";
            return std::nullopt;
        }
        std::set<std::string> uses;
        for (const std::string& used : Words(line.substr(bar + 1))) {
            // The layer's own name enters uses_ only after this loop, so a first line for a layer
            // that names itself is refused too.
            if (table.uses_.count(used) == 0) {
                *error = "line " + std::to_string(number) + ": " + name[0] + " uses " + used +
                         ", which is not a layer listed before it";
                return std::nullopt;
            }
            uses.insert(used);
        }
        table.uses_[name[0]] = uses;
        for (const std::string& folder : Words(line.substr(colon + 1, bar - colon - 1))) {
            table.layer_of_folder_[folder] = name[0];
        }
    }
    return table;
}

std::string LayerTable::LayerOf(const std::string& relative_path) const {
    std::string layer;
    std::size_t longest = 0;
    for (const auto& [folder, name] : layer_of_folder_) {
        // "." matches only paths without a slash. Other folders match with their slash included,
        // so "models" covers "models/store.h" but not "models_old/x.h".
        const bool inside = folder == "." ? relative_path.find('/') == std::string::npos
                                          : relative_path.compare(0, folder.size() + 1, folder + "/") == 0;
        // For "models/edit/audio.h" both "models" (6) and "models/edit" (11) match, and the longer
        // wins whatever the map's order.
        if (inside && (layer.empty() || folder.size() > longest)) {
            layer = name;
            longest = folder == "." ? 0 : folder.size();
        }
    }
    return layer;
}

// Looks only at the layer's own list and does not follow it further: if root uses kit and kit uses
// services, root still has to list services itself.
bool LayerTable::MayUse(const std::string& from, const std::string& to) const {
    const auto found = uses_.find(from);
    return from == to || (found != uses_.end() && found->second.count(to) > 0);
}

std::vector<LayerFault> CheckIncludes(const std::filesystem::path& src_root, const LayerTable& table) {
    namespace fs = std::filesystem;
    std::vector<fs::path> sources;
    // Filled completely before any source is read, because the walk may reach a form after the
    // source that includes its header.
    std::map<std::string, std::string> form_of_ui_header;  // "ui_x.h" -> "folder/x.ui"
    for (const auto& entry : fs::recursive_directory_iterator(src_root)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".h" || path.extension() == ".cpp") {
            sources.push_back(path);
        } else if (path.extension() == ".ui") {
            form_of_ui_header["ui_" + path.stem().string() + ".h"] = Relative(path, src_root);
        }
    }
    // Directory iteration has no specified order; sorting keeps the faults in the same order from
    // run to run.
    std::sort(sources.begin(), sources.end());

    // A quoted name in group 1, a bracketed one in group 2.
    const std::regex include(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
    std::vector<LayerFault> faults;
    for (const fs::path& source : sources) {
        const std::string relative = Relative(source, src_root);
        const std::string layer = table.LayerOf(relative);
        // Without a layer there is nothing to judge the includes by, so the file gets this one
        // fault and is not opened.
        if (layer.empty()) {
            faults.push_back({"src/" + relative, "in no layer"});
            continue;
        }
        std::ifstream file(source);
        int number = 0;
        for (std::string line; std::getline(file, line);) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            const bool quoted = match[1].matched;
            const std::string name = quoted ? match[1] : match[2];
            std::string target;
            // Normalising turns "../piano/roll.h" in view/common into view/piano/roll.h, the form
            // LayerOf can match against folder names.
            if (const fs::path beside = (source.parent_path() / name).lexically_normal();
                quoted && fs::exists(beside)) {
                target = Relative(beside, src_root);
            } else if (fs::exists(src_root / name)) {
                // Forms are tried last, so a ui_ header that really exists on disk is judged by
                // its own folder.
                target = fs::path(name).lexically_normal().generic_string();
            } else if (const auto form = form_of_ui_header.find(name); form != form_of_ui_header.end()) {
                target = form->second;
            } else {
                continue;
            }
            const std::string used = table.LayerOf(target);
            // An include whose target lies in no layer is passed over here; a .h or .cpp under
            // src_root gets its own "in no layer" fault from the outer loop.
            if (!used.empty() && !table.MayUse(layer, used)) {
                faults.push_back({"src/" + relative + ":" + std::to_string(number),
                                  layer + " may not include " + target + " (" + used + ")"});
            }
        }
    }
    return faults;
}

}  // namespace quorvel::layers
