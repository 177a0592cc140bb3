#pragma once

#include <wx/textcompleter.h>

#include <cstddef>
#include <memory>
#include <string>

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

    // Completes the box from the history, which must outlive the box. Beyond what AutoComplete
    // alone does, the drop-down shows the suggestions that do not start with the typed text
    // ("exa" shows "http://www.example.org/"), never shows suggestions made for an older
    // text, Tab and Shift+Tab move through it as the arrow keys do, and picking a suggestion
    // loads it as Enter would (the box sends wxEVT_TEXT_ENTER).
    static void Attach(wxComboBox& box, platform::UrlHistory& history);

    // What the popup and the keys need to know of the completer; shared with the toolkit.
    struct Shared {
        // The text the current suggestions were made for.
        std::string suggestedFor;
        bool popupShown = false;
    };

  private:
    platform::UrlHistory& history;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};
