/*
 * Reads the start and search page from a profile file, keeps them in a process-wide map keyed by
 * path, and picks the URL to load for typed text. Load fills the map on first use; Save writes the
 * file, reads it back and replaces the map entry. UrlToLoad gets its search page through Load, so
 * a successful save to the default path reaches the next typed text.
 */
#include "browser/BrowserSettings.h"

#include <map>
#include <mutex>

#include "browser/TypedText.h"
#include "platform/FileOps.h"
#include "platform/ProfileStore.h"
#include "platform/UrlText.h"
#include "platform/XdgDirs.h"

namespace browser {
namespace {

// A missing key and a value of only blanks or tabs both yield the fallback, so neither setting
// loads as an empty string.
std::string ReadValue(const platform::ProfileStore& store, const char* key,
                      const std::string& fallback) {
    const std::string value = store.GetProfileString("", key, "");
    const std::string_view text = platform::TrimBlanks(value, " \t");
    return text.empty() ? fallback : std::string(text);
}

BrowserSettings ReadFile(const std::string& path) {
    const platform::ProfileStore store(path);
    BrowserSettings settings;
    settings.startPage = ReadValue(store, "StartPage", settings.startPage);
    settings.searchPage = ReadValue(store, "SearchPage", settings.searchPage);
    return settings;
}

// Pages ask at every load; the file changes only through Save, so it is read once.
class Cache {
  public:
    BrowserSettings Get(const std::string& path) {
        // Held through the file read as well, so two threads asking first for one path cause a
        // single read.
        const std::lock_guard lock(mutex_);
        const auto found = known_.find(path);
        return found != known_.end() ? found->second
                                     : known_.emplace(path, ReadFile(path)).first->second;
    }
    void Put(const std::string& path, const BrowserSettings& settings) {
        const std::lock_guard lock(mutex_);
        known_.insert_or_assign(path, settings);
    }

  private:
    std::mutex mutex_;
    std::map<std::string, BrowserSettings> known_;
};

Cache& Known() {
    static Cache cache;
    return cache;
}

}  // namespace

std::string BrowserSettings::DefaultPath() {
    return platform::ProfileDir(platform::ConfigHome()) + "/TabrinoBrowser.conf";
}

BrowserSettings BrowserSettings::Load(const std::string& path) {
    return Known().Get(path);
}

bool BrowserSettings::Save(const std::string& path) const {
    platform::ProfileStore store(path);
    if (!store.WriteProfileString("", "StartPage", startPage) ||
        !store.WriteProfileString("", "SearchPage", searchPage) || !store.Flush()) {
        return false;
    }
    // Storing what the file reads back as, not this object, keeps the entry equal to what a new
    // process would load: a start page of only blanks becomes the built-in one.
    Known().Put(path, ReadFile(path));
    return true;
}

std::string BrowserSettings::SearchHomeUrl() const {
    const auto mark = searchPage.find("%s");
    const auto query = searchPage.find('?');
    // The default search page has its '?' before the mark, so the cut leaves the path "/s". A mark
    // inside the path, or none at all, goes to SearchUrl with no words instead.
    if (mark != std::string::npos && query != std::string::npos && query < mark) {
        // The site's own front page: scheme, host and path up to the query.
        return searchPage.substr(0, query);
    }
    return SearchUrl(searchPage, "");
}

std::string UrlToLoad(const std::string& text) {
    return UrlForTypedText(text,
                           {BrowserSettings::Load().searchPage, platform::PathLeadsSomewhere});
}

}  // namespace browser
