/*
 * Builds a source window from a dialog template and fills it when the control hands over the
 * document's text. The edit starts at the template's rectangle; once source arrives or the client
 * area takes another size, editFillsWindow is set for good and the edit covers the whole client
 * area. Open runs the steps in order: create, request the source, place, show.
 */
#include "pages/PageSourceDlg.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <optional>
#include <string_view>

#include "browser/BrowserControl.h"
#include "res/DialogLayout.h"

namespace {

// The source as text. Bytes that are not UTF-8 show as octal escapes rather than blanking
// the whole document.
wxString SourceText(const std::string& source) {
    const wxString text = wxString::FromUTF8(source);
    // FromUTF8 returns an empty string for invalid input, so an empty result from a source that
    // has bytes means the conversion failed.
    if (!text.empty() || source.empty()) {
        return text;
    }
    // A lone byte 0xE9, for example, shows as \351, while the valid text around it stays readable.
    return {source.data(), wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL), source.size()};
}

}  // namespace

CPageSourceDlg::CPageSourceDlg(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, res::TemplateText(res::kPageSourceDialog.title), wxDefaultPosition,
               wxDefaultSize, res::TemplateWindowStyle(res::kPageSourceDialog.style)) {
    // Runs before OnSize is bound, so size events sent while the template is laid out cannot
    // stretch the edit.
    BuildFromTemplate();
    Bind(wxEVT_SIZE, &CPageSourceDlg::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &CPageSourceDlg::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CPageSourceDlg::OnClose, this);
}

void CPageSourceDlg::BuildFromTemplate() {
    const res::DialogTemplate& layout = res::kPageSourceDialog;
    // The font comes first because ConvertDialogToPixels scales dialog units by the window's
    // current font.
    res::ApplyTemplateFont(*this, layout);
    for (const res::DialogItem& item : layout.items) {
        const wxPoint pos = ConvertDialogToPixels(wxPoint(item.x, item.y));
        const wxSize size = ConvertDialogToPixels(wxSize(item.width, item.height));
        wxWindow* made = nullptr;
        switch (item.kind) {
            case res::DialogControl::PushButton:
            case res::DialogControl::DefaultPushButton:
                made = new wxButton(this, res::TemplateWindowId(item.id),
                                    res::TemplateText(item.text), pos, size);
                break;
            case res::DialogControl::Edit:
                // A multi-line text control takes Return as a new line by itself.
                edit = new wxTextCtrl(this, item.id, wxEmptyString, pos, size, wxTE_MULTILINE);
                edit->SetFont(wxFontInfo(layout.fontPoints).Family(wxFONTFAMILY_TELETYPE));
                made = edit;
                break;
            default:
                break;
        }
        // Item kinds the switch does not handle make no window and leave made null.
        if (made != nullptr && (item.style & res::kControlHidden) != 0) {
            made->Hide();
        }
    }
    templateClientSize = ConvertDialogToPixels(wxSize(layout.width, layout.height));
    SetClientSize(templateClientSize);
}

CPageSourceDlg* CPageSourceDlg::Open(wxWindow* owner, browser::BrowserControl* control) {
    // The owner destroys it with itself.
    auto* const dialog = new CPageSourceDlg(owner);
    dialog->ShowSource(control);
    dialog->CascadeFromOthers();
    dialog->Show();
    return dialog;
}

void CPageSourceDlg::CascadeFromOthers() {
    wxWindow* const owner = GetParent();
    if (owner == nullptr) {
        return;
    }
    // Each window a step down and right of the ones already open, so none hides another.
    int shown = 0;
    for (const wxWindow* const child : owner->GetChildren()) {
        if (child != this && child->IsShown() && dynamic_cast<const CPageSourceDlg*>(child)) {
            ++shown;
        }
    }
    constexpr int kStep = 24;
    CentreOnParent();
    // This dialog is not counted, so with two source windows already visible the third sits 48
    // pixels right of and below the centred position.
    Move(GetPosition() + wxPoint(kStep * shown, kStep * shown));
}

void CPageSourceDlg::ShowSource(browser::BrowserControl* control) {
    if (edit == nullptr || control == nullptr || !control->HasDocument()) {
        return;
    }
    // The source may arrive after the window is gone.
    control->GetDocumentSource(
        [self = wxWeakRef<CPageSourceDlg>(this)](std::optional<std::string> source) {
            // When the control has no source to give, the edit stays as it was.
            if (self && source) {
                self->SetSource(*source);
            }
        });
}

void CPageSourceDlg::SetSource(const std::string& source) {
    editFillsWindow = true;
    FitEdit();
    // ShowSource returns early when there is no edit, so the pointer is set here. ChangeValue,
    // unlike SetValue, sends no text event.
    edit->ChangeValue(SourceText(source));
    edit->SetInsertionPoint(0);
    edit->ShowPosition(0);
}

void CPageSourceDlg::FitEdit() {
    if (edit != nullptr) {
        edit->SetSize(GetClientRect());
        edit->Refresh();
    }
}

void CPageSourceDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Once the edit fills the window this test no longer applies, so a resize back to exactly the
    // template's size still refits it.
    if (!editFillsWindow && GetClientSize() == templateClientSize) {
        return;
    }
    editFillsWindow = true;
    FitEdit();
}

void CPageSourceDlg::OnCharHook(wxKeyEvent& event) {
    // The hook sees Esc before the edit does. Close sends the close event, so Esc ends in OnClose
    // just as the close box does.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        Close();
        return;
    }
    event.Skip();
}

void CPageSourceDlg::OnClose(wxCloseEvent& event) {
    // A closed window is gone with the source it holds, rather than kept hidden until exit.
    Destroy();
}
