// The layer rules on small trees the build's compiler reads for real: what it says each
// object read, through any chain of includes, is what the rules judge.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LayerRules.h"

namespace {

namespace fs = std::filesystem;

// One object file of a case. The source is relative to the temporary tree, and the target is the
// name handed on to the rules as the object's owner.
struct Object {
    std::string target;
    std::string source;
    const char* flags = "";  // include paths the object is compiled with, beyond the tree's
};

// A whole source tree in one value: files maps each relative path to its contents, and objects
// lists what gets compiled. Files that are not objects matter only when a compiled source includes
// them. An empty broken set says that the tree keeps the rules.
struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<Object> objects;
    // "<source> reaches <header>: <the rule's first words>", every one the tree breaks.
    std::set<std::string> broken;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the struct's raw bytes instead of the case's name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// What the compiler says one file read: its make rule, continuation lines joined.
std::vector<std::string> ReadByCompiler(const fs::path& tree, const Object& object) {
    // -M lists system headers too, which the library rules depend on, and stops after
    // preprocessing, so nothing is compiled. -MT fixes the rule's target to the single word
    // "object", and 2>&1 puts the compiler's errors in the text shown on failure. The shell splits
    // the command, so flags may hold several options.
    const std::string command = std::string(TABRINO_CXX) + " -std=c++20 -M -MT object -I" +
                                tree.string() + " " + object.flags + " " +
                                (tree / object.source).string() + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        text.append(buffer, got);
    }
    // release() takes the stream from the smart pointer, so it is closed once, here, where the
    // exit status can be checked. A status other than 0 means that the compiler failed, and the
    // text then holds its messages.
    EXPECT_EQ(pclose(pipe.release()), 0) << text;
    // The compiler ends continued lines with a backslash. Left in, each backslash would become a
    // path of its own: "object: a.cpp \" followed by " b.h" must split into "object:", "a.cpp" and
    // "b.h".
    std::istringstream words(std::regex_replace(text, std::regex("\\\\\n"), " "));
    std::vector<std::string> paths{std::istream_iterator<std::string>(words), {}};
    paths.erase(paths.begin());  // "object:"
    return paths;
}

// Gives each case an empty directory of its own, so files of one case cannot be found by another's
// includes.
class LayerRulesTest : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards
        // holds the directory's real name.
        std::string pattern = (fs::temp_directory_path() / "layers-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tree = pattern;
    }
    void TearDown() override { fs::remove_all(tree); }

    fs::path tree;
};

// Writes the case's files, asks the compiler what each object reads, passes the answers to
// layers::Violations and cuts its lines down to the form used in the table.
TEST_P(LayerRulesTest, JudgeWhatTheCompilerRead) {
    const Case& c = GetParam();
    for (const auto& [name, text] : c.files) {
        // An ofstream creates no directories, so the parent must exist first. Folders that are
        // already there are no error.
        fs::create_directories((tree / name).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the compiler starts.
        std::ofstream(tree / name) << text;
    }
    std::vector<layers::Unit> units;
    for (const Object& object : c.objects) {
        std::vector<std::string> read = ReadByCompiler(tree, object);
        // Guards front() and begin() + 1 below, which need at least one path.
        ASSERT_FALSE(read.empty());
        // A make rule names the source first, then what it includes, directly or through other
        // headers. That gives the split between source and headers.
        units.push_back({object.target, read.front(), {read.begin() + 1, read.end()}});
    }
    // The tree's root, its build folder and the list of files that may use the toolkit. Only
    // kit/Watch.cpp is listed, so the same include passes there and is reported for kit/Bar.cpp.
    const layers::Tree layout{tree.string(), (tree / "build").string(), {"kit/Watch.cpp"}};

    std::set<std::string> broken;
    for (const std::string& line : layers::Violations(units, layout)) {
        // The rule's first words; a library's header by the library's rule alone, as the first
        // of its headers a file reaches depends on the library's version.
        const std::smatch parts = [&] {
            // The groups are the source, the header and the rule's first three words, as in
            // "kit/Bar.cpp", "frame/Commands.h" and "kit/ may use". The match holds iterators into
            // line, not copies, and so stays valid after the lambda returns. A line of another
            // shape gives an empty match, which the assertion below reports.
            std::smatch match;
            std::regex_match(line, match, std::regex("(\\S+) reaches (\\S+): (\\S+ \\S+ \\S+).*"));
            return match;
        }();
        ASSERT_FALSE(parts.empty()) << line;
        const std::string header = parts[2].str();
        // Headers of the tree are reported relative to its root, so a leading slash marks one from
        // outside it.
        const std::string shown = header.starts_with("/") ? "a library" : header;
        broken.insert(parts[1].str() + " reaches " + shown + ": " + parts[3].str());
    }
    // Compares both ways: a missed violation fails the case, and so does an unexpected one.
    EXPECT_EQ(broken, c.broken);
}

// Include flags supplied by the build as macros, for the objects that read the libraries' real
// headers.
const char* const kWebKit = TABRINO_WEBKIT_FLAGS;
const char* const kWx = TABRINO_WX_FLAGS;

// The cases pair a breach with a permitted use where they can. browser/Facade.h pulls in WebKit
// for two sources, yet only frame/Glue.cpp is reported, under two rules at once. In the wxBase
// case, the object of kWxBaseTarget shows what the library reaches: wx/string.h is among its
// includes and passes, while wx/gdicmn.h brings in a header that is not. The last function makes
// the case's name part of the test's name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerRulesTest,
    testing::Values(
        Case{"PagesReachTheFrameThroughDotDot",
             {{"pages/View.cpp", "#include \"../frame/Frame.h\"\n"}, {"frame/Frame.h", ""}},
             {{"tabrino_ui", "pages/View.cpp"}},
             {"pages/View.cpp reaches frame/Frame.h: pages/ may use"}},
        Case{"PagesReachTheFrameThroughTheirOwnHeader",
             {{"pages/View.cpp", "#include \"pages/Host.h\"\n"},
              {"pages/Host.h", "#include \"frame/Frame.h\"\n"},
              {"frame/Frame.h", ""}},
             {{"tabrino_ui", "pages/View.cpp"}},
             {"pages/View.cpp reaches frame/Frame.h: pages/ may use"}},
        Case{"KitIncludesTheFrame",
             {{"kit/Bar.cpp", "#include \"frame/Commands.h\"\n"}, {"frame/Commands.h", ""}},
             {{"tabrino_ui", "kit/Bar.cpp"}},
             {"kit/Bar.cpp reaches frame/Commands.h: kit/ may use"}},
        Case{
            "FavoritesReachTheFrame",
            {{"favorites/Pane.cpp", "#include \"frame/Placement.h\"\n"}, {"frame/Placement.h", ""}},
            {{"tabrino_ui", "favorites/Pane.cpp"}},
            {"favorites/Pane.cpp reaches frame/Placement.h: favorites/ may use"}},
        Case{"WebKitThroughAHeaderOfAnotherFolder",
             {{"frame/Glue.cpp", "#include \"browser/Facade.h\"\n"},
              {"browser/webkit/Engine.cpp", "#include \"browser/Facade.h\"\n"},
              {"browser/Facade.h", "#include <webkit2/webkit2.h>\n"}},
             {{"tabrino_ui", "frame/Glue.cpp", kWebKit},
              {"tabrino_webkit", "browser/webkit/Engine.cpp", kWebKit}},
             {"frame/Glue.cpp reaches a library: only browser/webkit/ may",
              "frame/Glue.cpp reaches a library: only the files"}},
        Case{"TheEnginesOnlyThroughTheSeam",
             {{"frame/Glue.cpp", "#include \"browser/fake/Fake.h\"\n"},
              {"app/TabrinoApp.cpp", "#include \"browser/webkit/Factory.h\"\n"},
              {"browser/fake/Fake.h", ""},
              {"browser/webkit/Factory.h", ""}},
             {{"tabrino_ui", "frame/Glue.cpp"}, {"tabrino-browser", "app/TabrinoApp.cpp"}},
             {"frame/Glue.cpp reaches browser/fake/Fake.h: the engines are"}},
        Case{"TheToolkitOnlyInTheListedFiles",
             {{"kit/Watch.cpp", "#include <glib.h>\n"}, {"kit/Bar.cpp", "#include <glib.h>\n"}},
             {{"tabrino_ui", "kit/Watch.cpp", kWebKit}, {"tabrino_ui", "kit/Bar.cpp", kWebKit}},
             {"kit/Bar.cpp reaches a library: only the files"}},
        Case{"TheLogicReachesWhatWxBaseReaches",
             {{"platform/Settings.cpp", "#include <wx/string.h>\n"},
              {"platform/Shapes.cpp", "#include <wx/gdicmn.h>\n"},
              {"build/layers/WxBase.cpp", "#include <wx/string.h>\n#include <wx/utils.h>\n"}},
             {{"tabrino_logic", "platform/Settings.cpp", kWx},
              {"tabrino_logic", "platform/Shapes.cpp", kWx},
              {std::string(layers::kWxBaseTarget), "build/layers/WxBase.cpp", kWx}},
             {"platform/Shapes.cpp reaches a library: tabrino_logic uses wxBase"}},
        Case{"TheLogicHoldsNothingOfTheUserInterface",
             {{"favorites/Menu.cpp", "#include \"favorites/MenuUi.h\"\n#include \"kit/Bar.h\"\n"},
              {"favorites/MenuUi.h", ""},
              {"kit/Bar.h", ""}},
             {{"tabrino_logic", "favorites/Menu.cpp"}},
             {"favorites/Menu.cpp reaches favorites/MenuUi.h: tabrino_logic includes nothing",
              "favorites/Menu.cpp reaches kit/Bar.h: tabrino_logic includes nothing"}},
        Case{"TheHandOffHasNoWx",
             {{"platform/Wire.cpp", "#include <wx/string.h>\n"}},
             {{"tabrino_handoff", "platform/Wire.cpp", kWx}},
             {"platform/Wire.cpp reaches a library: tabrino_handoff is C++"}},
        Case{"TestsAndToolsAreExempt",
             {{"tests/ui/Test.cpp", "#include \"frame/Frame.h\"\n#include <webkit2/webkit2.h>\n"},
              {"frame/Frame.h", ""}},
             {{"frame_tests", "tests/ui/Test.cpp", kWebKit}},
             {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A plain TEST, so the fixture of the same name is not used and no tree is made. The target is the
// part between "CMakeFiles/" and ".dir/", with or without a folder before it. The first indented
// path is the source and the others are headers. A STALE record counts like a VALID one.
TEST(LayerRulesTest, NinjaRecordsGiveEachObjectItsTargetSourceAndHeaders) {
    const auto units = layers::ParseNinjaDeps(
        "CMakeFiles/tabrino_ui.dir/pages/View.cpp.o: #deps 3, deps mtime 1 (VALID)\n"
        "    /src/pages/View.cpp\n"
        "    /src/pages/../frame/Frame.h\n"
        "    /usr/include/c++/12/string\n"
        "\n"
        "app/CMakeFiles/tabrino-browser.dir/main.cpp.o: #deps 1, deps mtime 2 (STALE)\n"
        "    /src/app/main.cpp\n");
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].target, "tabrino_ui");
    EXPECT_EQ(units[0].source, "/src/pages/View.cpp");
    // Paths come back as recorded, with ".." still in them.
    EXPECT_EQ(units[0].headers, (std::vector<std::string>{"/src/pages/../frame/Frame.h",
                                                          "/usr/include/c++/12/string"}));
    EXPECT_EQ(units[1].target, "tabrino-browser");
    EXPECT_TRUE(units[1].headers.empty());
}

// Reads the whole document at once. A file that cannot be opened gives an empty string, in which
// the tests below find no row and no paragraph.
std::string ReadHacking() {
    std::ifstream file(std::string(TABRINO_SOURCE_DIR) + "/HACKING.md");
    return {std::istreambuf_iterator<char>(file), {}};
}

// The order of the rows does not matter, as both sides are maps, but the order of the folders
// within a row does.
TEST(HackingTest, TheFolderTableIsTheOneTheBuildChecks) {
    const std::string hacking = ReadHacking();
    std::map<std::string, std::vector<std::string>> documented;
    // Matches a row such as "| `a/` | `b/`, `c/` |" at the start of a line, with the folder in
    // group 1 and the list in group 2. It stops at the closing bar, which leaves the line break
    // for the next row's match. Rows whose second cell is not a plain list of folders are passed
    // over.
    const std::regex row("\\n\\| `(\\w+)/` \\| ((?:`\\w+/`(?:, )?)+) \\|");
    for (std::sregex_iterator it(hacking.begin(), hacking.end(), row), end; it != end; ++it) {
        const std::string uses = (*it)[2].str();
        std::vector<std::string>& folders = documented[(*it)[1].str()];
        const std::regex folder("`(\\w+)/`");
        // The iterator points into uses, which therefore has to be a named string that outlives
        // the loop.
        for (std::sregex_iterator f(uses.begin(), uses.end(), folder); f != end; ++f) {
            folders.push_back((*f)[1].str());
        }
    }
    std::map<std::string, std::vector<std::string>> checked;
    for (const layers::FolderRule& rule : layers::FolderTable()) {
        checked[std::string(rule.folder)] = {rule.mayUse.begin(), rule.mayUse.end()};
    }
    EXPECT_EQ(documented, checked);
}

TEST(HackingTest, TheToolkitListIsTheBuildsList) {
    const std::string hacking = ReadHacking();
    // The paragraph is found by its literal opening words, so rewording them in the document fails
    // the assertion below.
    const std::size_t start = hacking.find("The toolkit under wx, only where wx has no API");
    ASSERT_NE(start, std::string::npos);
    // Ends at the next blank line. If there is none, the length becomes huge and substr stops at
    // the end of the text.
    const std::string paragraph = hacking.substr(start, hacking.find("\n\n", start) - start);
    std::set<std::string> documented;
    const std::regex file("`([\\w/]+\\.cpp)`");
    for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), file), end; it != end; ++it) {
        documented.insert((*it)[1].str());
    }
    std::set<std::string> built;
    // The build passes the list as one comma-separated string. Collected in sets, both lists
    // compare without regard to order or repeats.
    std::istringstream list(TABRINO_GTK_FILES);
    for (std::string name; std::getline(list, name, ',');) {
        built.insert(name);
    }
    EXPECT_EQ(documented, built);
}

}  // namespace
