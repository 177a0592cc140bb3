#pragma once

#include <wx/combobox.h>

#include <functional>
#include <string>
#include <vector>

// The address box: a drop-down combo box whose edit keeps one level of undo, as a classic
// edit control does (the toolkit's entry has none).
class CAddressBox : public wxComboBox {
  public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The addresses the drop-down list offers, asked for now and again whenever a location is
    // shown: the toolkit opens no list that is empty, nor tells before it opens one.
    using ListSource = std::function<std::vector<std::string>()>;
    void SetListSource(ListSource source);

    // The active page's location, as people read it (ShownAddress); forgets what the user
    // typed and its undo. While the user
    // edits the box (it has the focus and holds other text than the location last given) the
    // typed text stays, and the location shows once the focus leaves.
    void ShowLocation(const std::string& url);
    // What the user typed was sent off: the next location given replaces it.
    void AcceptTyped();
    bool IsEdited() const;
    // Puts the location back in place of what the user typed, selected; false when the user
    // had not edited the box.
    bool TakeBackTyped();
    // Puts text in place of the selection; Undo brings the old text back.
    void ReplaceSelection(const wxString& text);
    std::string GetSelectedText() const;
    void Undo();
    bool CanUndo() const { return hasUndo; }

  private:
    void OnText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnDropDown(wxCommandEvent& event);
    void RefreshList();
    bool HasFocusWithin() const;
    void PutLocation();
    void LogShown() const;
    void RememberChangeFrom(const wxString& before);

    wxString location;
    wxString lastText;
    wxString undoText;
    bool hasUndo = false;
    bool quiet = false;
    ListSource listSource;
};
