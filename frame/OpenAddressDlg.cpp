/*
 * Builds a modal dialog around one editable address field and returns what it holds as UTF-8 text.
 * AskAddressToOpen runs it and turns both a cancelled dialog and a blank entry into nullopt, so a
 * caller that gets a value has a non-empty address. A file picked through the chooser only fills
 * the field as a URL; the user still has to confirm it.
 */
#include "frame/OpenAddressDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filesys.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "frame/AddressCompleter.h"
#include "platform/DiagLog.h"
#include "platform/DrawnAccessible.h"
#include "platform/ProfileStore.h"
#include "platform/SaveFolder.h"
#include "platform/UrlText.h"

namespace {

// Literals here are UTF-8, so they are converted explicitly rather than through the locale's
// encoding, which could garble the Chinese text.
wxString Text(const char* text) {
    return wxString::FromUTF8(text);
}

// What the engine shows by itself.
constexpr const char* kFileTypes =
    "网页、图像、文本和 PDF|*.html;*.htm;*.xhtml;*.mht;*.mhtml;*.svg;*.png;*.jpg;*.jpeg;*.gif;"
    "*.webp;*.bmp;*.ico;*.txt;*.pdf|所有文件|*";

}  // namespace

COpenAddressDlg::COpenAddressDlg(wxWindow* parent, platform::UrlHistory* history)
    : wxDialog(parent, wxID_ANY, Text("打开")) {
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(
        new wxStaticText(this, wxID_STATIC,
                         Text("请键入网址，或者选择一个本地文件，Tabrino 将在当前页中打开它。")),
        wxSizerFlags().Border());
    auto* const row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, Text("打开：")),
             wxSizerFlags().Centre().Border(wxRIGHT));
    // wxTE_PROCESS_ENTER makes Enter arrive as wxEVT_TEXT_ENTER instead of pressing the default
    // button, which is why OnEnter has to end the dialog itself.
    address = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, -1), 0,
                             nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    platform::SetAccessibleName(*address, Text("打开"));
    if (history != nullptr) {
        AddressCompleter::Attach(*address, *history);
    }
    row->Add(address, wxSizerFlags(1).Centre());
    auto* const browse = new wxButton(this, wxID_ANY, Text("浏览(&B)..."));
    row->Add(browse, wxSizerFlags().Centre().Border(wxLEFT));
    sizer->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));

    auto* const buttons = new wxStdDialogButtonSizer();
    auto* const ok = new wxButton(this, wxID_OK, Text("确定"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, Text("取消")));
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border());
    SetSizerAndFit(sizer);

    browse->Bind(wxEVT_BUTTON, &COpenAddressDlg::OnBrowse, this);
    address->Bind(wxEVT_TEXT_ENTER, &COpenAddressDlg::OnEnter, this);
    CentreOnParent();
    address->SetFocus();
}

std::string COpenAddressDlg::GetAddress() const {
    return address->GetValue().utf8_string();
}

void COpenAddressDlg::OnEnter(wxCommandEvent&) {
    EndModal(wxID_OK);
}

// Cancelling the chooser leaves the typed address and the remembered folder as they were.
void COpenAddressDlg::OnBrowse(wxCommandEvent&) {
    const std::string folder = platform::OpenDialogFolder(platform::Profile());
    wxFileDialog chooser(this, Text("打开文件"), wxString::FromUTF8(folder), wxEmptyString,
                         Text(kFileTypes), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    platform::DiagLog::Write("open-file-dialog", {{"folder", folder}});
    if (chooser.ShowModal() != wxID_OK) {
        return;
    }
    const wxString path = chooser.GetPath();
    platform::RememberOpenFolder(platform::Profile(), path.utf8_string());
    address->ChangeValue(wxFileSystem::FileNameToURL(wxFileName(path)));
    address->SetInsertionPointEnd();
    address->SetFocus();
}

std::optional<std::string> AskAddressToOpen(wxWindow* parent, platform::UrlHistory* history) {
    COpenAddressDlg dialog(parent, history);
    platform::DiagLog::Write("open-dialog");
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // Trimming comes before the empty test, so an entry of blanks alone counts as no address.
    std::string address(platform::TrimBlanks(dialog.GetAddress()));
    if (address.empty()) {
        return std::nullopt;
    }
    return address;
}
