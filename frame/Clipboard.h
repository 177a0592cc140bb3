#pragma once

#include <cstddef>
#include <string>

class wxWindow;

// The text of the desktop clipboard, as one command's short-lived helper.
class CClipboard {
  public:
    // Copies at most size - 1 bytes of the clipboard's text (its UTF-8 bytes, its own NUL
    // counted) into the buffer and ends it with a NUL; a character is never cut in half.
    // False when the clipboard holds no text.
    bool GetText(char* buffer, std::size_t size, wxWindow* owner = nullptr) const;
    bool SetText(const std::string& text, wxWindow* owner = nullptr) const;
};
