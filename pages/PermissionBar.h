#pragma once

#include <wx/infobar.h>

#include <functional>
#include <string>

class wxCheckBox;

// The question whether a page may use something of the user's, in a bar above the page:
// 允许 and 拒绝, and whether to remember the answer for the site.
class CPermissionBar : public wxInfoBarGeneric {
  public:
    // answered: the user's answer and whether it is to be remembered.
    CPermissionBar(wxWindow* parent, std::function<void(bool allow, bool remember)> answered);

    // Shows the question, the remember box cleared.
    void Ask(const std::string& question);
    wxWindow* AllowButton() const;
    wxWindow* DenyButton() const;

  private:
    void Answer(bool allow);

    std::function<void(bool allow, bool remember)> answered;
    wxCheckBox* remember = nullptr;
};
