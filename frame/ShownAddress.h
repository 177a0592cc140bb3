#pragma once

#include <string>
#include <string_view>

// An address as people read it: the percent escapes of path, query and fragment that spell
// whole UTF-8 characters are shown as those characters, and a host name in its ASCII form
// ("xn--") in its own script where that script cannot pass for Latin letters. Everything
// else stays as the engine wrote it: escapes of ASCII (%20, %2F, %25...), bytes that are no
// UTF-8, and characters that could not be seen or told apart from the address's own marks
// (blanks, invisible and direction marks, a padlock). Typed again, the text loads the same
// address.
std::string ShownAddress(std::string_view url);
