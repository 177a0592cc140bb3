/*
 * Builds a modal dialog that edits two stored page addresses and runs the clearing callbacks its
 * caller hands in. The constructor makes the group boxes from top to bottom, fills the edits from
 * the settings file and then binds the handlers. Clearing data and forgetting a site's answer act
 * at once, so Cancel does not take them back. The two addresses are written only by Apply, which
 * OK runs. What a button did, or why saving failed, goes to one shared note line.
 */
#include "frame/InternetOptionsDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

#include "browser/PermissionStore.h"

namespace {

// In pixels; shared by both edits and the site list so that the boxes line up.
constexpr int kEditWidth = 380;

// The texts here are UTF-8, whatever the locale says.
wxString Text(const std::string& text) {
    // Bytes that are not valid UTF-8 give an empty string.
    return wxString::FromUTF8(text);
}

// The trimmed text of an edit, or the fallback when that is empty.
std::string ValueOr(const wxTextCtrl& edit, const std::string& fallback) {
    // A copy, so trimming leaves the edit as the user typed it. " abc " gives "abc"; three spaces
    // give the fallback.
    wxString value = edit.GetValue();
    value.Trim().Trim(false);
    return value.empty() ? fallback : value.utf8_string();
}

// A label and its edit on one line.
wxSizer* LabelledEdit(wxWindow* parent, const wxString& label, wxTextCtrl* edit) {
    auto* const row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_STATIC, label), wxSizerFlags().Centre().Border(wxRIGHT));
    // Only the edit has a proportion, so it takes up the width the label leaves.
    row->Add(edit, wxSizerFlags(1).Centre());
    return row;
}

}  // namespace

// The Make functions create the controls the rest of the body uses, so they come before the
// loading. Their order also sets the order in which Tab visits the boxes.
CInternetOptionsDlg::CInternetOptionsDlg(wxWindow* parent, std::string currentUrl,
                                         InternetOptionsActions actions, std::string settingsPath)
    : wxDialog(parent, wxID_ANY, Text("Internet选项")),
      currentUrl(std::move(currentUrl)),
      actions(std::move(actions)),
      settingsPath(std::move(settingsPath)) {
    auto* const top = new wxBoxSizer(wxVERTICAL);
    top->Add(MakeStartPageBox(), wxSizerFlags().Expand().Border());
    top->Add(MakeSearchPageBox(), wxSizerFlags().Expand().Border());
    top->Add(MakeHistoryBox(), wxSizerFlags().Expand().Border());
    top->Add(MakePermissionsBox(), wxSizerFlags().Expand().Border());
    note = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    top->Add(note, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
    top->Add(MakeButtons(), wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);
    // Centring needs the final size, which the line above has just set.
    CentreOnParent();

    // The member, not the parameter of the same name: that one has been moved from.
    const auto settings = browser::BrowserSettings::Load(this->settingsPath);
    // ChangeValue, unlike SetValue, sends no text event.
    startPage->ChangeValue(Text(settings.startPage));
    searchPage->ChangeValue(Text(settings.searchPage));

    // Button events travel up from the static boxes to the dialog, where the id picks the handler.
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnUseCurrentPage, this, IDC_USE_CURRENT_PAGE);
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnUseDefaultPage, this, IDC_USE_DEFAULT_PAGE);
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnClearHistory, this, IDC_CLEAR_HISTORY);
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnDeleteCookies, this, IDC_DELETE_COOKIES);
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnDeleteTemporaryFiles, this,
         IDC_DELETE_TEMPORARY_FILES);
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnForgetPermission, this, IDC_FORGET_PERMISSION);
    Bind(
        wxEVT_LISTBOX,
        [this](wxCommandEvent&) {
            forgetPermission->Enable(sitePermissions->GetSelection() != wxNOT_FOUND);
        },
        IDC_SITE_PERMISSIONS);
    // A bound handler runs before wxDialog's own, and OnOK does not skip the event, so a failed
    // save keeps the dialog open. Cancel is left to wxDialog.
    Bind(wxEVT_BUTTON, &CInternetOptionsDlg::OnOK, this, wxID_OK);
}

wxSizer* CInternetOptionsDlg::MakeStartPageBox() {
    auto* const box = new wxStaticBoxSizer(wxVERTICAL, this, Text("主页"));
    // Controls in the box are made as children of the box itself, not of the dialog.
    wxWindow* const inside = box->GetStaticBox();
    box->Add(new wxStaticText(inside, wxID_STATIC, Text("启动时和点“首页”时打开的网页：")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    startPage = new wxTextCtrl(inside, IDC_START_PAGE, wxEmptyString, wxDefaultPosition,
                               wxSize(kEditWidth, -1));
    box->Add(LabelledEdit(inside, Text("地址(&R)："), startPage), wxSizerFlags().Expand().Border());

    auto* const buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* const useCurrent = new wxButton(inside, IDC_USE_CURRENT_PAGE, Text("使用当前页"));
    // currentUrl is const, so setting this once is enough.
    useCurrent->Enable(!currentUrl.empty());
    buttons->Add(useCurrent, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(new wxButton(inside, IDC_USE_DEFAULT_PAGE, Text("使用默认页")));
    box->Add(buttons, wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    return box;
}

wxSizer* CInternetOptionsDlg::MakeSearchPageBox() {
    auto* const box = new wxStaticBoxSizer(wxVERTICAL, this, Text("搜索"));
    wxWindow* const inside = box->GetStaticBox();
    box->Add(new wxStaticText(inside, wxID_STATIC,
                              Text("搜索时打开的网页，地址中的 %s 换成要搜索的词：")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    searchPage = new wxTextCtrl(inside, IDC_SEARCH_PAGE, wxEmptyString, wxDefaultPosition,
                                wxSize(kEditWidth, -1));
    box->Add(LabelledEdit(inside, Text("地址(&S)："), searchPage),
             wxSizerFlags().Expand().Border());
    return box;
}

wxSizer* CInternetOptionsDlg::MakeHistoryBox() {
    auto* const box = new wxStaticBoxSizer(wxVERTICAL, this, Text("浏览历史记录"));
    wxWindow* const inside = box->GetStaticBox();
    box->Add(
        new wxStaticText(inside, wxID_STATIC, Text("删除访问过的网页的记录、Cookie 和临时文件：")),
        wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    auto* const buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(
        MakeActionButton(inside, IDC_CLEAR_HISTORY, Text("清除历史记录"), actions.clearHistory),
        wxSizerFlags().Border(wxRIGHT));
    buttons->Add(
        MakeActionButton(inside, IDC_DELETE_COOKIES, Text("删除 Cookie"), actions.deleteCookies),
        wxSizerFlags().Border(wxRIGHT));
    buttons->Add(MakeActionButton(inside, IDC_DELETE_TEMPORARY_FILES, Text("删除临时文件"),
                                  actions.deleteTemporaryFiles));
    box->Add(buttons, wxSizerFlags().Right().Border());
    return box;
}

wxSizer* CInternetOptionsDlg::MakePermissionsBox() {
    auto* const box = new wxStaticBoxSizer(wxVERTICAL, this, Text("网站权限"));
    wxWindow* const inside = box->GetStaticBox();
    box->Add(new wxStaticText(inside, wxID_STATIC, Text("记住了答复的网站(&W)：")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    // Five text lines high: a character height of 16 gives 80 pixels.
    sitePermissions = new wxListBox(inside, IDC_SITE_PERMISSIONS, wxDefaultPosition,
                                    wxSize(kEditWidth, 5 * GetCharHeight()));
    box->Add(sitePermissions, wxSizerFlags().Expand().Border());
    forgetPermission = new wxButton(inside, IDC_FORGET_PERMISSION, Text("删除(&M)"));
    box->Add(forgetPermission, wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    // Comes last, as it uses both the list and the button made above.
    ListPermissions();
    return box;
}

// Rebuilds the list in the store's order, so that row n is Answers()[n]. OnForgetPermission relies
// on this; sorting or filtering the rows would make it forget the wrong answer.
void CInternetOptionsDlg::ListPermissions() {
    sitePermissions->Clear();
    if (actions.permissions != nullptr) {
        for (const browser::RememberedAnswer& answer : actions.permissions->Answers()) {
            sitePermissions->Append(Text(answer.origin + "  " + browser::KindLabel(answer.kind) +
                                         "：" + (answer.allow ? "允许" : "拒绝")));
        }
    }
    // Clearing the list dropped the selection, so the button waits for a new one.
    forgetPermission->Enable(false);
}

void CInternetOptionsDlg::OnForgetPermission(wxCommandEvent&) {
    const int selected = sitePermissions->GetSelection();
    // The store may hold fewer answers than when the rows were listed, so the index is checked
    // against it again.
    if (actions.permissions == nullptr || selected == wxNOT_FOUND ||
        static_cast<std::size_t>(selected) >= actions.permissions->Answers().size()) {
        return;
    }
    // A copy, because the note still names the answer after Forget may have removed it.
    const browser::RememberedAnswer answer = actions.permissions->Answers()[selected];
    // The note below says what went wrong; no log window on top of it.
    const wxLogNull quiet;
    const bool written = actions.permissions->Forget(answer.origin, answer.kind);
    // Listed again after a failure too, so the rows follow whatever the store now holds.
    ListPermissions();
    note->SetLabelText(written ? Text("已删除 " + answer.origin + " 的" +
                                      browser::KindLabel(answer.kind) + "权限。")
                               : Text("无法保存网站权限。"));
    Layout();
}

wxButton* CInternetOptionsDlg::MakeActionButton(wxWindow* parent, int id, const wxString& label,
                                                const std::function<void()>& action) {
    auto* const button = new wxButton(parent, id, label);
    // An empty std::function converts to false, which greys the button out.
    button->Enable(static_cast<bool>(action));
    return button;
}

wxSizer* CInternetOptionsDlg::MakeButtons() {
    auto* const buttons = new wxStdDialogButtonSizer();
    auto* const ok = new wxButton(this, wxID_OK, Text("确定"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, Text("取消")));
    // Puts the buttons in the platform's usual order, so it must follow the last AddButton.
    buttons->Realize();
    return buttons;
}

bool CInternetOptionsDlg::Apply() {
    // From the stored settings, so whatever else they hold is kept.
    auto settings = browser::BrowserSettings::Load(settingsPath);
    // The default itself is written to the settings, while the edit stays blank.
    settings.startPage = ValueOr(*startPage, browser::BrowserSettings::kBuiltInStartPage);
    settings.searchPage = ValueOr(*searchPage, browser::BrowserSettings::kDefaultSearchPage);
    // The note below says what went wrong; no log window on top of it.
    const wxLogNull quiet;
    if (!settings.Save(settingsPath)) {
        note->SetLabelText(Text("无法保存设置：不能写入 ") + Text(settingsPath));
        Layout();
        return false;
    }
    return true;
}

wxString CInternetOptionsDlg::GetNote() const {
    // Undoes the escaping of SetLabelText: "a&b" is stored as "a&&b" and comes back as "a&b".
    return note->GetLabelText();
}

void CInternetOptionsDlg::RunAction(const std::function<void()>& action, const wxString& done) {
    // Calling an empty std::function would throw.
    if (!action) {
        return;
    }
    action();
    note->SetLabelText(done);
    // The new text has another width, so the sizer must place the note again.
    Layout();
}

void CInternetOptionsDlg::OnUseCurrentPage(wxCommandEvent& event) {
    // Changes the edit only; nothing is stored until OK.
    startPage->SetValue(Text(currentUrl));
}

void CInternetOptionsDlg::OnUseDefaultPage(wxCommandEvent& event) {
    startPage->SetValue(Text(browser::BrowserSettings::kBuiltInStartPage));
}

void CInternetOptionsDlg::OnClearHistory(wxCommandEvent& event) {
    RunAction(actions.clearHistory, Text("已清除历史记录。"));
}

void CInternetOptionsDlg::OnDeleteCookies(wxCommandEvent& event) {
    RunAction(actions.deleteCookies, Text("已删除 Cookie。"));
}

void CInternetOptionsDlg::OnDeleteTemporaryFiles(wxCommandEvent& event) {
    RunAction(actions.deleteTemporaryFiles, Text("已删除临时文件。"));
}

void CInternetOptionsDlg::OnOK(wxCommandEvent& event) {
    if (Apply()) {
        EndDialog(wxID_OK);
    }
}

bool ShowInternetOptions(wxWindow* parent, const std::string& currentUrl,
                         InternetOptionsActions actions) {
    CInternetOptionsDlg dialog(parent, currentUrl, std::move(actions));
    // False after Cancel, even when data was cleared or an answer forgotten meanwhile.
    return dialog.ShowModal() == wxID_OK;
}
