/*
 * Builds the About box from a table of controls and then turns one of its static texts into a mail
 * link. The constructor creates the children in pixel positions worked out from the template's
 * dialog units. Showing the box raises the init event, whose handler replaces the static with the
 * link and then gives it its target and style.
 */
#include "app/AboutDlg.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>
#include <string_view>

#include "app/ZtHyperLink.h"
#include "res/DialogLayout.h"
#include "res/Images.h"

namespace {

// An icon static takes the size of its icon, whatever the template gives it.
wxIcon IconOf(int id) {
    return res::LoadIconBundle(id).GetIcon(wxSize(32, 32));
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, res::TemplateText(res::kAboutDialog.title), wxDefaultPosition,
               wxDefaultSize, res::TemplateWindowStyle(res::kAboutDialog.style)) {
    BuildFromTemplate();
    Bind(wxEVT_INIT_DIALOG, &CAboutDlg::OnInitDialog, this);
}

void CAboutDlg::BuildFromTemplate() {
    const res::DialogTemplate& layout = res::kAboutDialog;
    // Dialog units scale with the window's font, so the font is set before anything is converted
    // to pixels.
    res::ApplyTemplateFont(*this, layout);
    for (const res::DialogItem& item : layout.items) {
        const wxPoint pos = ConvertDialogToPixels(wxPoint(item.x, item.y));
        const wxSize size = ConvertDialogToPixels(wxSize(item.width, item.height));
        const wxWindowID id = res::TemplateWindowId(item.id);
        switch (item.kind) {
            case res::DialogControl::Icon:
                new wxStaticBitmap(this, id, IconOf(item.icon), pos);
                break;
            case res::DialogControl::Static: {
                auto* const text =
                    new wxStaticText(this, id, wxEmptyString, pos, size, wxST_NO_AUTORESIZE);
                // SetLabelText shows an "&" as itself; SetLabel would take it as the mark of a
                // shortcut letter.
                if ((item.style & res::kControlNoPrefix) != 0) {
                    text->SetLabelText(res::TemplateText(item.text));
                } else {
                    text->SetLabel(res::TemplateText(item.text));
                }
                break;
            }
            case res::DialogControl::DefaultPushButton:
                (new wxButton(this, id, res::TemplateText(item.text), pos, size))->SetDefault();
                break;
            default:
                break;
        }
    }
    SetClientSize(ConvertDialogToPixels(wxSize(layout.width, layout.height)));
    CentreOnParent();
}

void CAboutDlg::DoDataExchange() {
    // The link takes over the static's id, so a second run would find the link itself and replace
    // it.
    if (link != nullptr) {
        return;
    }
    auto bound = std::make_unique<CZtHyperLink>();
    // When the static is missing or Attach fails, the unique_ptr deletes the unused control and
    // the member stays null.
    if (bound->Attach(FindWindow(res::IDC_ABOUT_LINK))) {
        // Its parent, the dialog, owns it from now on.
        link = bound.release();
    }
}

void CAboutDlg::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    DoDataExchange();
    if (link == nullptr) {
        return;
    }
    // Replaces the target that Attach took from the label text.
    link->SetTarget(wxASCII_STR("mailto:") + res::TemplateText(res::kContactAddress));
    link->ChangeStyle(CZtHyperLink::LINK_UNDERLINE, 0, true);
}

void ShowAboutBox(wxWindow* parent) {
    CAboutDlg box(parent);
    box.ShowModal();
}
