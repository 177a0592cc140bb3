/*
 * Turns ninja's dependency listing into compiled units and reports where one of them reached a
 * header that its layer or folder may not use. ParseNinjaDeps makes the units; Violations first
 * collects the wx headers of the reference target, then has one Checked object judge the units
 * against that set. Headers inside the tree are judged by relative path, through the folder table,
 * and system headers by pieces of their absolute path. Headers are normalised before they are
 * compared, so a new lookup has to use the normalised form too.
 */
#include "LayerRules.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

namespace layers {
namespace {

enum class Layer { Handoff, Logic, Ui, WebKit, Fake, Other };

// Targets not named here become Other, which Check passes over. The reference target of the wxBase
// headers is one of them: it supplies data and is not judged itself.
Layer LayerOf(std::string_view target) {
    if (target == "tabrino_handoff" || target == "tabrino") {
        return Layer::Handoff;
    }
    if (target == "tabrino_logic") {
        return Layer::Logic;
    }
    if (target == "tabrino_ui" || target == "tabrino-browser") {
        return Layer::Ui;
    }
    if (target == "tabrino_webkit") {
        return Layer::WebKit;
    }
    return target == "tabrino_fake" ? Layer::Fake : Layer::Other;
}

// Plain substring search. The parts carry slashes at both ends so that they match whole folder
// names, as "/X11/" does in "/usr/include/X11/Xlib.h".
bool Contains(std::string_view path, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return path.find(part) != path.npos; });
}

bool IsWebKit(std::string_view header) {
    return Contains(header, {"/webkitgtk-4.1/", "/webkit2gtk-4.1/", "/libsoup-3.0/"});
}

bool IsToolkit(std::string_view header) {
    return Contains(header, {"/gtk-3.0/", "/glib-2.0/", "/gio-unix-2.0/", "/X11/", "/atk-1.0/",
                             "/gdk-pixbuf-2.0/", "/pango-1.0/", "/cairo/", "/harfbuzz/"});
}

bool IsWx(std::string_view header) {
    return Contains(header, {"/wx-3.2/", "/wx/include/"});
}

// The path inside `dir`, or empty when it is not inside.
std::string Inside(const std::string& path, const std::string& dir) {
    // The added slash keeps a sibling with a longer name out: "/src/app2/x.h" is not inside
    // "/src/app".
    const std::string prefix = dir + "/";
    return path.starts_with(prefix) ? path.substr(prefix.size()) : std::string();
}

// Without a slash the find gives npos and the whole name comes back, so a file at the root counts
// as a folder of its own name.
std::string_view FolderOf(std::string_view relative) {
    return relative.substr(0, relative.find('/'));
}

// A file of the tree, relative to it: generated files by their place in the build folder.
std::string TreePath(const std::string& path, const Tree& tree) {
    // Resolves "../" by text alone: "/src/kit/../frame/A.h" is judged as "frame/A.h".
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    // The build folder is tried first because it may lie inside the source folder. With
    // "/src/build" as build folder, "/src/build/res/a.h" becomes "res/a.h" and falls under the
    // rule of res, not of a folder "build".
    if (std::string generated = Inside(normal, tree.binaryDir); !generated.empty()) {
        return generated;
    }
    return Inside(normal, tree.sourceDir);
}

// In favorites only the file name tells the two kinds apart, so "favorites/AddFavoriteDlg.h"
// counts as user interface and "favorites/BookmarkHtml.h" does not.
bool IsUserInterface(std::string_view header) {
    const std::string_view folder = FolderOf(header);
    return folder == "kit" || folder == "pages" ||
           (folder == "favorites" &&
            (header.find("Ui.") != header.npos || header.find("Dlg.") != header.npos));
}

// Null means that the folder has no row in the table, and CheckOwn then sets no folder limit. The
// pointer stays valid because the table is static.
const FolderRule* RuleOf(std::string_view folder) {
    const auto& table = FolderTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const FolderRule& rule) { return rule.folder == folder; });
    return found == table.end() ? nullptr : &*found;
}

// For kit this gives "kit/ may use only kit/, platform/, res/".
std::string MayUseText(const FolderRule& rule) {
    std::string text = std::string(rule.folder) + "/ may use only";
    for (std::size_t i = 0; i < rule.mayUse.size(); ++i) {
        text += (i == 0 ? " " : ", ") + std::string(rule.mayUse[i]) + "/";
    }
    return text;
}

// Holds references to the caller's tree, header set and result list, so it must not outlive the
// Violations call that makes it.
struct Checked {
    const Tree& tree;
    const std::set<std::string>& wxBase;
    std::vector<std::string>& found;

    void Report(const std::string& source, const std::string& header, std::string_view rule) {
        found.push_back(source + " reaches " + header + ": " + std::string(rule));
    }

    // A header of the tree itself.
    void CheckOwn(Layer layer, const std::string& source, const std::string& header) {
        const std::string_view folder = FolderOf(header);
        // The three checks are independent, and one header can be reported under several rules.
        if (const FolderRule* rule = RuleOf(FolderOf(source));
            rule != nullptr &&
            std::find(rule->mayUse.begin(), rule->mayUse.end(), folder) == rule->mayUse.end()) {
            Report(source, header, MayUseText(*rule));
        }
        // The folder rule can't catch this case: a file directly in browser/ and a header in
        // browser/webkit/ share the folder "browser".
        if ((header.starts_with("browser/webkit/") || header.starts_with("browser/fake/")) &&
            !source.starts_with("browser/webkit/") && !source.starts_with("browser/fake/") &&
            source != "app/TabrinoApp.cpp") {
            Report(source, header, "the engines are reached only through browser/BrowserControl.h");
        }
        if (layer == Layer::Logic && IsUserInterface(header)) {
            Report(source, header, "tabrino_logic includes nothing of the user interface");
        }
    }

    // The rule a header of the system's libraries breaks, if any.
    std::string_view SystemRule(Layer layer, const std::string& source,
                                const std::string& header) const {
        // Files of browser/webkit/ are exempt from the WebKit and toolkit rules only; the wx rules
        // below go by layer and still apply to them.
        const bool engine = source.starts_with("browser/webkit/");
        // The order decides which rule is named, since only the first broken one is returned. The
        // views point to string literals, so Check can keep them in its set.
        if (IsWebKit(header) && !engine) {
            return "only browser/webkit/ may include WebKit";
        }
        if (IsToolkit(header) && !engine && !tree.gtkFiles.contains(source)) {
            return "only the files HACKING.md lists may use the toolkit under wx (GTK, GDK, GLib, "
                   "X11)";
        }
        if (IsWx(header) && layer == Layer::Handoff) {
            return "tabrino_handoff is C++ and POSIX only, no wx";
        }
        // The lookup is by exact text, so the header must come normalised, as Violations stores
        // the set.
        if (IsWx(header) && layer == Layer::Logic && !wxBase.contains(header)) {
            return "tabrino_logic uses wxBase only, no wx GUI header";
        }
        return {};
    }

    void Check(const Unit& unit) {
        const Layer layer = LayerOf(unit.target);
        const std::string source = TreePath(unit.source, tree);
        std::error_code error;
        // The error code overload doesn't throw; a file whose state can't be read counts as gone
        // and is skipped.
        if (layer == Layer::Other || source.empty() ||
            !std::filesystem::exists(unit.source, error)) {
            return;
        }
        // A library reached against a rule is told once, by the first of its headers.
        std::set<std::string_view> told;
        for (const std::string& header : unit.headers) {
            const std::string normal = std::filesystem::path(header).lexically_normal().string();
            if (const std::string own = TreePath(normal, tree); !own.empty()) {
                CheckOwn(layer, source, own);
            } else if (const std::string_view rule = SystemRule(layer, source, normal);
                       !rule.empty() && told.insert(rule).second) {
                Report(source, normal, rule);
            }
        }
    }
};

}  // namespace

// Each row lists its own folder too, as otherwise a file could not include its neighbours. Adding
// a source folder without a row leaves its files without a folder limit.
const std::vector<FolderRule>& FolderTable() {
    static const std::vector<FolderRule> table{
        {"platform", {"platform"}},
        {"res", {"res"}},
        {"browser", {"browser", "platform", "res"}},
        {"kit", {"kit", "platform", "res"}},
        {"pages", {"pages", "browser", "kit", "platform", "res"}},
        {"favorites", {"favorites", "kit", "platform", "res"}},
        {"frame", {"frame", "favorites", "pages", "browser", "kit", "platform", "res"}},
        {"app", {"app", "frame", "favorites", "pages", "browser", "kit", "platform", "res"}},
    };
    return table;
}

// A line that starts without a blank opens a unit, and the indented lines after it fill that unit
// until the next such line.
std::vector<Unit> ParseNinjaDeps(std::string_view text) {
    std::vector<Unit> units;
    while (!text.empty()) {
        // The two min calls handle a last line without a newline: the line then runs to the end
        // and the rest becomes empty, which ends the loop.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) {
            continue;
        }
        if (line.front() != ' ') {
            // "<object>: #deps N, deps mtime M (VALID)"
            const std::string_view object = line.substr(0, line.find(": #deps"));
            // From "app/CMakeFiles/tabrino_ui.dir/a/B.cpp.o" this cuts "tabrino_ui": the text
            // between ".dir/" and the last slash before it. An object without ".dir/" gets an
            // empty target and is not judged.
            const std::size_t dir = object.find(".dir/");
            const std::size_t start = object.rfind('/', dir);
            const std::size_t from = start == object.npos ? 0 : start + 1;
            units.push_back(
                {dir == object.npos ? std::string() : std::string(object.substr(from, dir - from)),
                 {},
                 {}});
            continue;
        }
        if (units.empty()) {
            continue;
        }
        const std::string path(line.substr(line.find_first_not_of(' ')));
        Unit& unit = units.back();
        // The first path listed under an object is taken as its source and the later ones as
        // headers, so the order of the listing matters.
        if (unit.source.empty()) {
            unit.source = path;
        } else {
            unit.headers.push_back(path);
        }
    }
    return units;
}

std::vector<std::string> Violations(const std::vector<Unit>& units, const Tree& tree) {
    std::set<std::string> wxBase;
    // A pass of its own, because the reference unit may stand anywhere in the listing and the set
    // must be complete before the first check.
    for (const Unit& unit : units) {
        if (unit.target == kWxBaseTarget) {
            for (const std::string& header : unit.headers) {
                wxBase.insert(std::filesystem::path(header).lexically_normal().string());
            }
        }
    }
    std::vector<std::string> found;
    Checked checked{tree, wxBase, found};
    for (const Unit& unit : units) {
        checked.Check(unit);
    }
    // Sorting makes the output independent of ninja's order and brings equal lines together for
    // unique; a source compiled into two targets can give the same line twice.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace layers
