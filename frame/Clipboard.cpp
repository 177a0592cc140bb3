#include "frame/Clipboard.h"

#include <gtk/gtk.h>
#include <wx/clipbrd.h>

#include <algorithm>
#include <cstring>

#include "platform/Utf8.h"

bool CClipboard::GetText(char* buffer, std::size_t size, wxWindow* owner) const {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        return false;
    }
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) {
        return false;
    }
    std::string text = data.GetText().utf8_string();
    // The text ends at its own NUL, as the block would.
    text.resize(std::strlen(text.c_str()));
    const std::size_t block = text.size() + 1;
    const std::size_t copied = platform::Utf8Prefix(text, std::min(block, size - 1)).size();
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return true;
}

bool CClipboard::SetText(const std::string& text, wxWindow* owner) const {
    if (text.empty()) {
        // The toolkit would take the clipboard and then offer no text at all; an empty text
        // is what other programs must find.
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0);
        return true;
    }
    wxClipboardLocker locker;
    if (!locker) {
        return false;
    }
    wxTheClipboard->Clear();
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}
