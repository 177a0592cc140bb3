// Fails the build, naming the rule, when an object of the program was compiled from a file
// that reaches what its layer may not use. Reads what the compiler told ninja each object
// included (`ninja -t deps`, in a dry run so that ninja's logs stay as they are) and, when
// nothing is wrong, touches the stamp the build waits on.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LayerRules.h"

namespace {

struct Options {
    layers::Tree tree;
    std::string ninja;
    std::string stamp;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--source") {
            options.tree.sourceDir = value;
        } else if (name == "--binary") {
            options.tree.binaryDir = value;
        } else if (name == "--ninja") {
            options.ninja = value;
        } else if (name == "--stamp") {
            options.stamp = value;
        } else if (name == "--gtk") {
            std::istringstream list(value);
            for (std::string file; std::getline(list, file, ',');) {
                options.tree.gtkFiles.insert(file);
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !options.tree.sourceDir.empty() && !options.tree.binaryDir.empty() &&
           !options.ninja.empty() && !options.stamp.empty();
}

// A word for the shell, quoted.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Whether ninja told every object's includes.
bool ReadDeps(const Options& options, std::string& text) {
    const std::string command =
        Quoted(options.ninja) + " -C " + Quoted(options.tree.binaryDir) + " -n -t deps";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return false;
    }
    std::array<char, 65536> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
        text.append(buffer.data(), got);
    }
    return pclose(pipe.release()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::cerr << "usage: " << argv[0]
                  << " --source DIR --binary DIR --ninja NINJA --stamp FILE [--gtk FILE,...]\n";
        return 2;
    }
    std::string deps;
    if (!ReadDeps(options, deps)) {
        std::cerr << "could not run " << options.ninja << " -t deps\n";
        return 2;
    }
    const std::vector<layers::Unit> units = layers::ParseNinjaDeps(deps);
    // Without ninja's record of the reference object, nothing would be judged at all.
    if (std::none_of(units.begin(), units.end(), [](const layers::Unit& unit) {
            return unit.target == layers::kWxBaseTarget;
        })) {
        std::cerr << "ninja has no record of what the objects read\n";
        return 2;
    }
    const auto violations = layers::Violations(units, options.tree);
    if (!violations.empty()) {
        std::cerr << "Layer rule broken (see HACKING.md):\n";
        for (const std::string& line : violations) {
            std::cerr << "  " << line << "\n";
        }
        std::remove(options.stamp.c_str());
        return 1;
    }
    std::ofstream(options.stamp, std::ios::trunc) << "checked\n";
    return 0;
}
