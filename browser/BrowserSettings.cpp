#include "browser/BrowserSettings.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "browser/TypedText.h"
#include "platform/XdgDirs.h"

namespace browser {
namespace {

std::string ReadValue(wxFileConfig& config, const char* key, const std::string& fallback) {
    wxString value;
    if (!config.Read(wxString::FromUTF8(key), &value) || value.Trim().Trim(false).empty()) {
        return fallback;
    }
    return value.utf8_string();
}

}  // namespace

std::string BrowserSettings::DefaultPath() {
    return platform::ProfileDir(platform::ConfigHome()) + "/TabrinoBrowser.conf";
}

BrowserSettings BrowserSettings::Load(const std::string& path) {
    BrowserSettings settings;
    if (!wxFileName::FileExists(wxString::FromUTF8(path))) {
        return settings;
    }
    wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(path), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    settings.startPage = ReadValue(config, "StartPage", settings.startPage);
    settings.searchPage = ReadValue(config, "SearchPage", settings.searchPage);
    return settings;
}

bool BrowserSettings::Save(const std::string& path) const {
    const auto dir = path.substr(0, path.rfind('/'));
    if (!platform::MakeDirs(dir)) {
        return false;
    }
    wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(path), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    config.Write(wxASCII_STR("StartPage"), wxString::FromUTF8(startPage));
    config.Write(wxASCII_STR("SearchPage"), wxString::FromUTF8(searchPage));
    return config.Flush();
}

std::string BrowserSettings::SearchHomeUrl() const {
    const auto mark = searchPage.find("%s");
    const auto query = searchPage.find('?');
    if (mark != std::string::npos && query != std::string::npos && query < mark) {
        // The site's own front page: scheme, host and path up to the query.
        return searchPage.substr(0, query);
    }
    return SearchUrl(searchPage, "");
}

}  // namespace browser
