#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace favorites {

// The text a name on disk shows as, in the menu, the pane and the dialogs alike: its bytes as
// UTF-8 when they are valid UTF-8, else read as GBK (what Chinese Windows writes), a byte that
// is neither becoming U+FFFD. The controls that embed, override or isolate a writing direction
// are dropped, so a name reads in the order of its characters and cannot pass for another
// ("\u202Egpj.exe" shows "gpj.exe", not "exe.jpg").
std::string DisplayName(std::string_view bytes);

// UTF-8 text of at most `limit` characters: a longer one keeps its start and its end, cut
// between characters, with "…" between them.
std::string ShortenInMiddle(std::string_view text, std::size_t limit);

}  // namespace favorites
