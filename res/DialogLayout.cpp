/*
 * Translates the neutral values of a dialog template into what wx takes: strings, window style
 * bits, window ids and a font. The functions keep no state; the only object they change is the
 * dialog passed in to receive its font.
 */
#include "res/DialogLayout.h"

#include <wx/font.h>
#include <wx/toplevel.h>

namespace res {

wxString TemplateText(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

// The modal-frame and hidden-at-creation bits have no branch here and drop out; the About box's
// style gives wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX.
long TemplateWindowStyle(unsigned style) {
    long windowStyle = 0;
    if ((style & kDialogCaption) != 0) {
        windowStyle |= wxCAPTION;
    }
    if ((style & kDialogSystemMenu) != 0) {
        windowStyle |= wxSYSTEM_MENU | wxCLOSE_BOX;
    }
    if ((style & kDialogSizingBorder) != 0) {
        windowStyle |= wxRESIZE_BORDER;
    }
    if ((style & kDialogMinimiseBox) != 0) {
        windowStyle |= wxMINIMIZE_BOX;
    }
    if ((style & kDialogMaximiseBox) != 0) {
        windowStyle |= wxMAXIMIZE_BOX;
    }
    return windowStyle;
}

wxWindowID TemplateWindowId(int templateId) {
    switch (templateId) {
        case IDOK:
            return wxID_OK;
        case IDCANCEL:
            return wxID_CANCEL;
        // Left at -1, the id would read as wxID_ANY.
        case kNoControlId:
            return wxID_STATIC;
        default:
            return templateId;
    }
}

void ApplyTemplateFont(wxWindow& dialog, const DialogTemplate& layout) {
    dialog.SetFont(wxFontInfo(layout.fontPoints).FaceName(TemplateText(layout.fontFace)));
}

}  // namespace res
