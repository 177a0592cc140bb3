// Runs a fuzz target over the files of its seed corpus, for builds without the fuzzer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The fuzz target linked into the program defines this.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    // With an error code, a directory that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code error;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        // A failed check in the target aborts the whole replay, so the result is not looked at.
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++inputs;
    }
    // An empty directory fails too, or a run that tested nothing would pass.
    if (error || inputs == 0) {
        std::fprintf(stderr, "no corpus read from %s\n", argv[1]);
        return 1;
    }
    std::printf("%d inputs replayed\n", inputs);
    return 0;
}
