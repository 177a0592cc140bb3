# Writes a C++ source that holds the bytes of INPUT, returned by res::embedded::SYMBOL().
# Run as: cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -P Embed.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Generated from ${name}; do not edit.
#include \"res/Embedded.h\"

namespace res::embedded {
namespace {
// The bytes, followed by a NUL that is not part of them.
const unsigned char kBytes[] = {
    ${bytes}0x00};
}  // namespace

std::span<const unsigned char> ${SYMBOL}() { return {kBytes, sizeof kBytes - 1}; }

}  // namespace res::embedded
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
