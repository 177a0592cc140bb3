#pragma once

#include <wx/dialog.h>

#include <optional>
#include <string>

class wxComboBox;

namespace platform {
class UrlHistory;
}

// The "打开" dialog of 文件 ▸ 打开: an address typed with the address box's suggestions, or a
// local page, image, text or PDF chosen with "浏览(&B)...", whose file chooser opens in the
// folder of the file last chosen there.
class COpenAddressDlg : public wxDialog {
  public:
    // Without a history the field works without suggestions.
    COpenAddressDlg(wxWindow* parent, platform::UrlHistory* history);

    std::string GetAddress() const;

  private:
    void OnBrowse(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);

    wxComboBox* address = nullptr;
};

// Asks for an address to open; nothing when the user cancels or gives none.
std::optional<std::string> AskAddressToOpen(wxWindow* parent, platform::UrlHistory* history);
