#include "app/ToolkitLanguage.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// The catalogues wanted, best first.
constexpr const char* kLanguages = "zh_CN:zh";
// Locales under which gettext takes the catalogue from the language list: a Chinese one
// where it is installed, else the one that every current C library carries.
constexpr const char* kMessagesLocales[] = {"zh_CN.UTF-8", "C.UTF-8"};
// The categories that LC_ALL overrides, apart from the messages.
constexpr const char* kOtherCategories[] = {
    "LC_CTYPE", "LC_NUMERIC", "LC_TIME",      "LC_COLLATE",     "LC_MONETARY",      "LC_PAPER",
    "LC_NAME",  "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// LC_ALL would hide LC_MESSAGES from the engine's processes; the same locale given as LANG
// with no single category set keeps every other category as it was.
void SplitLcAll() {
    const char* const all = std::getenv("LC_ALL");
    if (all == nullptr || *all == '\0') {
        return;
    }
    const std::string locale = all;
    for (const char* category : kOtherCategories) {
        unsetenv(category);
    }
    setenv("LANG", locale.c_str(), 1);
    unsetenv("LC_ALL");
}

}  // namespace

void UseChineseToolkitMessages() {
    SplitLcAll();
    for (const char* locale : kMessagesLocales) {
        if (std::setlocale(LC_MESSAGES, locale) != nullptr) {
            setenv("LC_MESSAGES", locale, 1);
            break;
        }
    }
    setenv("LANGUAGE", kLanguages, 1);
}
