#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include <string_view>

#include "res/Dialogs.h"

namespace res {

// A template's UTF-8 text as a wx string.
wxString TemplateText(std::string_view text);
// The window style a dialog template asks for.
long TemplateWindowStyle(unsigned style);
// The window id of a template item: OK and Cancel as the toolkit's own, the rest as they are.
wxWindowID TemplateWindowId(int templateId);
// Sets the template's font on the dialog; dialog units follow it, so it comes first.
void ApplyTemplateFont(wxWindow& dialog, const DialogTemplate& layout);

}  // namespace res
