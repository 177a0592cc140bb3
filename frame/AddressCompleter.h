#pragma once

#include <wx/textcompleter.h>

#include <cstddef>
#include <memory>

class wxComboBox;

namespace platform {
class UrlHistory;
}

// Suggests addresses from the URL history while the user types in the address box, typed
// addresses first. The box owns it once it is handed to AutoComplete.
class AddressCompleter : public wxTextCompleterSimple {
  public:
    // About what the drop-down shows without scrolling.
    static constexpr std::size_t kScreenful = 12;

    explicit AddressCompleter(platform::UrlHistory& history);

    void GetCompletions(const wxString& prefix, wxArrayString& completions) override;

    // Completes the box from the history, which must outlive the box; once per box. Beyond
    // what AutoComplete alone does, the drop-down shows the suggestions that do not start with
    // the typed text ("exa" shows "http://www.example.org/"), never shows suggestions made for
    // an older text, Tab and Shift+Tab move through it as the arrow keys do, and the box sends
    // wxEVT_TEXT_ENTER both for a picked suggestion and for Enter while the drop-down is open.
    static void Attach(wxComboBox& box, platform::UrlHistory& history);
    // Whether the box's drop-down of suggestions is open now.
    static bool IsShowingSuggestions(wxComboBox& box);

    // What the completer, the popup and the keys share; the toolkit keeps copies of it.
    struct Shared;

  private:
    platform::UrlHistory& history;
    std::shared_ptr<Shared> shared;
};
