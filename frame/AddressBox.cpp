/*
 * Keeps the address box's text in step with the page's location without overwriting what the user
 * is typing. ShowLocation stores each new location and shows it at once, or leaves it for
 * OnKillFocus to put in when the box is being edited. Text events pass through OnText, which
 * compares them with lastText to record a single undo step; quiet holds that back while the code
 * itself changes the list or the selection.
 */
#include "frame/AddressBox.h"

#include "frame/ShownAddress.h"
#include "platform/DiagLog.h"

bool CAddressBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                         const wxSize& size) {
    if (!wxComboBox::Create(parent, id, wxEmptyString, position, size, 0, nullptr,
                            wxCB_DROPDOWN | wxTE_PROCESS_ENTER)) {
        return false;
    }
    Bind(wxEVT_TEXT, &CAddressBox::OnText, this);
    Bind(wxEVT_KEY_DOWN, &CAddressBox::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &CAddressBox::OnKillFocus, this);
    Bind(wxEVT_COMBOBOX_DROPDOWN, &CAddressBox::OnDropDown, this);
    return true;
}

void CAddressBox::ShowLocation(const std::string& url) {
    // Asked before location changes: afterwards the old address, though untouched, would differ
    // from the new one and count as typed text.
    const bool edited = IsEdited();
    location = wxString::FromUTF8(ShownAddress(url));
    // A typed address is recorded as its page arrives, when the page gives its location again.
    RefreshList();
    if (!edited) {
        PutLocation();
    }
    LogShown();
}

void CAddressBox::AcceptTyped() {
    // With the typed text as the location, IsEdited turns false, so ShowLocation no longer holds
    // back.
    location = GetValue();
}

bool CAddressBox::IsEdited() const {
    return HasFocusWithin() && GetValue() != location;
}

bool CAddressBox::TakeBackTyped() {
    if (!IsEdited()) {
        return false;
    }
    PutLocation();
    SelectAll();
    LogShown();
    return true;
}

bool CAddressBox::HasFocusWithin() const {
    const wxWindow* focus = wxWindow::FindFocus();
    while (focus != nullptr && focus != this) {
        focus = focus->GetParent();
    }
    return focus != nullptr;
}

void CAddressBox::PutLocation() {
    // ChangeValue sends no text event, so lastText has to be set by hand here.
    ChangeValue(location);
    lastText = location;
    hasUndo = false;
}

void CAddressBox::LogShown() const {
    platform::DiagLog::Write("address-box", {{"text", GetValue().utf8_string()}});
}

void CAddressBox::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // The focus may only pass within the box; where it went is known once it has arrived.
    CallAfter([this] {
        // IsEdited is false once the focus has gone, so the text is compared directly.
        if (!HasFocusWithin() && GetValue() != location) {
            PutLocation();
            LogShown();
        }
    });
}

void CAddressBox::SetListSource(ListSource source) {
    listSource = std::move(source);
    RefreshList();
}

void CAddressBox::RefreshList() {
    if (!listSource) {
        return;
    }
    wxArrayString items;
    for (const std::string& url : listSource()) {
        items.push_back(wxString::FromUTF8(ShownAddress(url)));
    }
    if (items == GetStrings()) {
        return;
    }
    // The list changes under the text the user may be editing, which stays as it is.
    const wxString text = GetValue();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    // Text events sent while the items are replaced must not be recorded as an undo step.
    quiet = true;
    Set(items);
    if (GetValue() != text) {
        ChangeValue(text);
    }
    SetSelection(from, to);
    quiet = false;
}

void CAddressBox::OnDropDown(wxCommandEvent& event) {
    event.Skip();
    std::string items;
    for (const wxString& item : GetStrings()) {
        items += (items.empty() ? "" : "\n") + item.utf8_string();
    }
    platform::DiagLog::Write("address-list", {{"items", items}},
                             {{"rows", static_cast<long long>(GetCount())}});
}

void CAddressBox::ReplaceSelection(const wxString& text) {
    const wxString before = GetValue();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    // One change for undo, however many text events the replacement sends.
    quiet = true;
    Replace(from, to, text);
    quiet = false;
    RememberChangeFrom(before);
}

std::string CAddressBox::GetSelectedText() const {
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    return GetRange(from, to).utf8_string();
}

// Swaps the box's text with undoText and leaves hasUndo set: with "a" remembered and "ab" shown,
// one call shows "a" and remembers "ab".
void CAddressBox::Undo() {
    if (!hasUndo) {
        return;
    }
    const wxString current = GetValue();
    ChangeValue(undoText);
    SetInsertionPointEnd();
    // A second undo takes the change back again, as in a classic edit.
    undoText = current;
    lastText = GetValue();
}

void CAddressBox::OnText(wxCommandEvent& event) {
    event.Skip();
    // An event that leaves the text unchanged would otherwise overwrite undoText with the present
    // text and lose the step.
    if (!quiet && GetValue() != lastText) {
        RememberChangeFrom(lastText);
    }
}

// Each change replaces the one before: typing a, b and c as three events leaves "ab" in undoText,
// so Undo takes back only the c.
void CAddressBox::RememberChangeFrom(const wxString& before) {
    undoText = before;
    hasUndo = true;
    lastText = GetValue();
}

void CAddressBox::OnKeyDown(wxKeyEvent& event) {
    // Control must be the only modifier, and the key is not skipped, so the entry does not handle
    // it as well.
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'Z') {
        Undo();
        return;
    }
    event.Skip();
}
