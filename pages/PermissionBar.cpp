#include "pages/PermissionBar.h"

#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "platform/DrawnAccessible.h"

CPermissionBar::CPermissionBar(wxWindow* parent,
                               std::function<void(bool allow, bool remember)> answer)
    : wxInfoBarGeneric(parent), answered(std::move(answer)) {
    SetShowHideEffects(wxSHOW_EFFECT_NONE, wxSHOW_EFFECT_NONE);
    // The theme's colours of a window's controls: its check box draws its label in them, and
    // would not in the tooltip colours the bar takes otherwise.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    remember = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("记住此决定(&R)"));
    GetSizer()->Add(remember, wxSizerFlags().Centre().Border(wxLEFT | wxRIGHT));
    AddButton(wxID_YES, wxString::FromUTF8("允许(&Y)"));
    AddButton(wxID_NO, wxString::FromUTF8("拒绝(&N)"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(true); }, wxID_YES);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(false); }, wxID_NO);
    platform::SetAccessibleName(*this, wxString::FromUTF8("权限请求"));
}

void CPermissionBar::Ask(const std::string& question) {
    remember->SetValue(false);
    ShowMessage(wxString::FromUTF8(question), wxICON_QUESTION);
}

wxWindow* CPermissionBar::AllowButton() const {
    return FindWindow(wxID_YES);
}

wxWindow* CPermissionBar::DenyButton() const {
    return FindWindow(wxID_NO);
}

void CPermissionBar::Answer(bool allow) {
    // The answer may ask the next question, which shows in this same bar.
    const bool remembered = remember->GetValue();
    Dismiss();
    answered(allow, remembered);
}
