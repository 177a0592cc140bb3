#pragma once

#include <optional>
#include <string>

#include "browser/BrowserControl.h"

class wxWindow;

// A file name for saving a page: its title, else the last part of its address, else "index";
// characters that file systems or file managers refuse become '_'.
std::string SuggestedPageFileName(const std::string& title, const std::string& url);

// The path with the extension of the form it is saved in: a name that carries the other form's
// extension (or none) gets this one's, any other extension stays as the user typed it.
std::string PathForSaveFormat(const std::string& path, browser::SaveFormat format);

struct SaveTarget {
    std::string path;
    browser::SaveFormat format = browser::SaveFormat::Html;
};

// The "Save As" dialog, opened in folder: where, and in which form, the page is to be saved;
// nothing when the user cancelled.
std::optional<SaveTarget> AskWhereToSavePage(wxWindow* parent, const std::string& folder,
                                             const std::string& suggestedName);
// Tells the user when the page could not be saved.
void ReportPageSaved(bool saved);
