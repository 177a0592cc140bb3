#pragma once

#include <wx/combobox.h>

#include <string>

// The address box: a drop-down combo box whose edit keeps one level of undo, as a classic
// edit control does (the toolkit's entry has none).
class CAddressBox : public wxComboBox {
  public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The active page's location; forgets what the user typed and its undo.
    void ShowLocation(const std::string& url);
    // Puts text in place of the selection; Undo brings the old text back.
    void ReplaceSelection(const wxString& text);
    std::string GetSelectedText() const;
    void Undo();
    bool CanUndo() const { return hasUndo; }

  private:
    void OnText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void RememberChangeFrom(const wxString& before);

    wxString lastText;
    wxString undoText;
    bool hasUndo = false;
    bool quiet = false;
};
