#pragma once

#include <string>

namespace browser {

// The web control's own settings (start page, search page), kept in a small file of their
// own beside the program's profile. The Internet options dialog edits them.
struct BrowserSettings {
    static constexpr const char* kBuiltInStartPage = "tabrino://start/";
    static constexpr const char* kDefaultSearchPage = "https://www.baidu.com/s?wd=%s";

    std::string startPage = kBuiltInStartPage;
    std::string searchPage = kDefaultSearchPage;

    static std::string DefaultPath();  // $XDG_CONFIG_HOME/Zentrop/TabrinoBrowser.conf
    // Missing file or values give the defaults. The file is read once per process and path
    // (it is a settings file like the program's own: bounded, set aside when unreadable);
    // later calls give what was read, or what Save wrote since.
    static BrowserSettings Load(const std::string& path = DefaultPath());
    // Replaces the file whole, never writing through a link in its place.
    bool Save(const std::string& path = DefaultPath()) const;

    // Where "go to the search page" goes: the search page with no words.
    std::string SearchHomeUrl() const;
};

// What every control loads for a text a user typed or a program passed: UrlForTypedText with
// the search page of the settings and the file system as they are now.
std::string UrlToLoad(const std::string& text);

}  // namespace browser
