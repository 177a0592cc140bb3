#include "app/AboutDlg.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>
#include <string_view>

#include "app/ZtHyperLink.h"
#include "res/Dialogs.h"
#include "res/Images.h"

namespace {

wxString Text(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

long WindowStyle(unsigned style) {
    long windowStyle = 0;
    if ((style & res::kDialogCaption) != 0) {
        windowStyle |= wxCAPTION;
    }
    if ((style & res::kDialogSystemMenu) != 0) {
        windowStyle |= wxSYSTEM_MENU | wxCLOSE_BOX;
    }
    return windowStyle;
}

wxWindowID WindowId(int templateId) {
    switch (templateId) {
        case res::IDOK:
            return wxID_OK;
        case res::IDCANCEL:
            return wxID_CANCEL;
        case res::kNoControlId:
            return wxID_STATIC;
        default:
            return templateId;
    }
}

// An icon static takes the size of its icon, whatever the template gives it.
wxIcon IconOf(int id) {
    return res::LoadIconBundle(id).GetIcon(wxSize(32, 32));
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Text(res::kAboutDialog.title), wxDefaultPosition, wxDefaultSize,
               WindowStyle(res::kAboutDialog.style)) {
    BuildFromTemplate();
    Bind(wxEVT_INIT_DIALOG, &CAboutDlg::OnInitDialog, this);
}

void CAboutDlg::BuildFromTemplate() {
    const res::DialogTemplate& layout = res::kAboutDialog;
    // Dialog units follow the template's font, so it comes first.
    SetFont(wxFontInfo(layout.fontPoints).FaceName(Text(layout.fontFace)));
    for (const res::DialogItem& item : layout.items) {
        const wxPoint pos = ConvertDialogToPixels(wxPoint(item.x, item.y));
        const wxSize size = ConvertDialogToPixels(wxSize(item.width, item.height));
        const wxWindowID id = WindowId(item.id);
        switch (item.kind) {
            case res::DialogControl::Icon:
                new wxStaticBitmap(this, id, IconOf(item.icon), pos);
                break;
            case res::DialogControl::Static: {
                auto* const text =
                    new wxStaticText(this, id, wxEmptyString, pos, size, wxST_NO_AUTORESIZE);
                if ((item.style & res::kControlNoPrefix) != 0) {
                    text->SetLabelText(Text(item.text));
                } else {
                    text->SetLabel(Text(item.text));
                }
                break;
            }
            case res::DialogControl::DefaultPushButton:
                (new wxButton(this, id, Text(item.text), pos, size))->SetDefault();
                break;
            default:
                break;
        }
    }
    SetClientSize(ConvertDialogToPixels(wxSize(layout.width, layout.height)));
    CentreOnParent();
}

void CAboutDlg::DoDataExchange() {
    if (link != nullptr) {
        return;
    }
    auto bound = std::make_unique<CZtHyperLink>();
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
    link->SetTarget("mailto:" + Text(res::kContactAddress));
    link->ChangeStyle(CZtHyperLink::LINK_UNDERLINE, 0, true);
}

void ShowAboutBox(wxWindow* parent) {
    CAboutDlg box(parent);
    box.ShowModal();
}
