#pragma once

#include <string>
#include <string_view>

namespace favorites {

// The order of favourite names: the names are compared as GB18030 text, character by character,
// so Chinese names sort as GBK orders them (pinyin order for the common characters) and the
// upper- and lower-case forms of a letter are equal. A single-byte upper-case letter counts as
// its lower-case form (so "_a" sorts before "a"), a double-byte character as the 16-bit value,
// lead byte high, of its upper-case form, every other byte as itself; a character outside GBK
// keeps its four-byte form and sorts after all of GBK; the text that ends first is the smaller.
// Bytes that are not valid UTF-8 count as themselves.
int CompareNames(std::string_view a, std::string_view b);  // <0, 0, >0
bool NameLess(std::string_view a, std::string_view b);     // CompareNames(a, b) < 0

// The same order through a precomputed key, for sorting many names: comparing two keys with
// < or == gives the order of CompareNames.
using NameKey = std::u32string;
NameKey MakeNameKey(std::string_view name);

}  // namespace favorites
