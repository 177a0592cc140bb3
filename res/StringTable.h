#pragma once

#include <optional>
#include <string>

namespace res {

// The program's string table. A command's entry is its status-bar prompt and its tooltip,
// separated by a line break. Texts are UTF-8.
std::optional<std::string> LoadString(int id);

// The entry's first part (the whole entry when it has no line break); empty for no entry.
std::string PromptOf(int id);
// The entry's second part; empty when the entry has none.
std::string TooltipOf(int id);

}  // namespace res
