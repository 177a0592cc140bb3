/*
 * Works out where and in which form a page is saved, and reports a failed save; the writing itself
 * happens elsewhere. AskWhereToSavePage shows the file dialog, takes the form from the chosen
 * filter and passes the path through PathForSaveFormat, so that extension and form agree.
 */
#include "frame/SavePageDlg.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "platform/DiagLog.h"

namespace {

// The second choice of the dialog's file types.
constexpr int kSingleFile = 1;

}  // namespace

std::string SuggestedPageFileName(const std::string& title, const std::string& url) {
    wxString name = wxString::FromUTF8(title);
    if (name.empty()) {
        name = wxFileName(wxString::FromUTF8(url), wxPATH_UNIX).GetName();
    }
    if (name.empty()) {
        name = wxASCII_STR("index");
    }
    // The title "A/B: C?" ends up as "A_B_ C_.html".
    for (const wxUniChar bad : wxASCII_STR("/\\:*?\"<>|")) {
        name.Replace(wxString(bad), wxASCII_STR("_"));
    }
    return (name + wxASCII_STR(".html")).utf8_string();
}

std::string PathForSaveFormat(const std::string& path, browser::SaveFormat format) {
    const bool single = format == browser::SaveFormat::SingleFile;
    wxFileName file(wxString::FromUTF8(path));
    // Lower case makes the comparison ignore case: "Page.HTM" saved as a single file becomes
    // "Page.mhtml", while "page.mht" keeps its name there.
    const wxString extension = file.GetExt().Lower();
    const bool html = extension == wxASCII_STR("html") || extension == wxASCII_STR("htm");
    const bool mhtml = extension == wxASCII_STR("mhtml") || extension == wxASCII_STR("mht");
    if (!file.HasExt() || (single && html) || (!single && mhtml)) {
        file.SetExt(wxASCII_STR(single ? "mhtml" : "html"));
    }
    return file.GetFullPath().utf8_string();
}

std::optional<SaveTarget> AskWhereToSavePage(wxWindow* parent, const std::string& folder,
                                             const std::string& suggestedName) {
    wxFileDialog dialog(
        parent, wxString::FromUTF8("另存为"), wxString::FromUTF8(folder),
        wxString::FromUTF8(suggestedName),
        wxString::FromUTF8("网页，仅HTML (*.html)|*.html|网页，单个文件 (*.mhtml)|*.mhtml"),
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    platform::DiagLog::Write("save-dialog", {{"folder", folder}, {"name", suggestedName}});
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // The filter index counts from zero in the order of the dialog's type list, so reordering that
    // list means changing kSingleFile too.
    const browser::SaveFormat format = dialog.GetFilterIndex() == kSingleFile
                                           ? browser::SaveFormat::SingleFile
                                           : browser::SaveFormat::Html;
    const std::string chosen = dialog.GetPath().utf8_string();
    const std::string path = PathForSaveFormat(chosen, format);
    // The dialog asked about the name it showed; a file under the other name is asked about too.
    if (path != chosen && wxFileExists(wxString::FromUTF8(path)) &&
        wxMessageBox(wxString::FromUTF8(path + " 已存在。\n要替换它吗？"),
                     wxString::FromUTF8("另存为"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING,
                     parent) != wxYES) {
        // Declining gives up the whole save, just like cancelling; the file dialog does not come
        // back.
        return std::nullopt;
    }
    return SaveTarget{path, format};
}

void ReportPageSaved(bool saved) {
    if (!saved) {
        wxMessageBox(wxString::FromUTF8("无法保存网页。"), wxString::FromUTF8("另存为"),
                     wxOK | wxICON_ERROR);
    }
}
