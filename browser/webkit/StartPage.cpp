/*
 * Builds the built-in start page and decides where its search form submits. SearchFormFor aims the
 * form straight at the search page when that address can be written as one form field, and
 * otherwise at the relay, whose requests SearchUrlForRelay turns into a search address. No state
 * is kept between calls.
 */
#include "browser/webkit/StartPage.h"

#include <glib.h>

#include "browser/TypedText.h"
#include "platform/HtmlEscape.h"
#include "res/StartPage.h"

namespace browser {
namespace {

void ReplaceAll(std::string& text, const std::string& mark, const std::string& value) {
    // The search resumes after the inserted value, so a value that contains the mark is not
    // expanded again. The mark must not be empty, or the loop would not end.
    for (auto at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

}  // namespace

// "base?q=%s" gives {"base", "q"}, while "base?q=%s&lang=en" has a second pair and goes to the
// relay.
SearchForm SearchFormFor(const std::string& searchPage) {
    const auto query = searchPage.find('?');
    if (query != std::string::npos && searchPage.find('#') == std::string::npos) {
        const auto pair = searchPage.substr(query + 1);
        const auto equals = pair.find('=');
        const bool single = pair.find('&') == std::string::npos;
        if (single && equals != std::string::npos && equals > 0) {
            const auto value = pair.substr(equals + 1);
            const bool wordsLast =
                value == "%s" || (value.empty() && searchPage.find("%s") == std::string::npos);
            if (wordsLast) {
                return {searchPage.substr(0, query), pair.substr(0, equals)};
            }
        }
    }
    return {kSearchRelayUrl, kSearchRelayParam};
}

std::string SearchUrlForRelay(const std::string& url, const std::string& searchPage) {
    const std::string prefix = std::string(kSearchRelayUrl) + "?";
    if (!url.starts_with(prefix)) {
        return {};
    }
    const auto query = url.substr(prefix.size());
    // The form flag also decodes "+" as a space; a query that cannot be parsed yields null and
    // counts as no words.
    g_autoptr(GHashTable) params =
        g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
    const auto* words =
        params != nullptr ? static_cast<const char*>(g_hash_table_lookup(params, kSearchRelayParam))
                          : nullptr;
    return SearchUrl(searchPage, words != nullptr ? words : "");
}

std::string StartPageHtml(const std::string& searchPage) {
    const auto form = SearchFormFor(searchPage);
    auto html = res::StartPageHtml();
    ReplaceAll(html, "{{SEARCH_ACTION}}", platform::HtmlEscape(form.action));
    ReplaceAll(html, "{{SEARCH_PARAM}}", platform::HtmlEscape(form.param));
    return html;
}

bool IsStartPageUrl(const std::string& url) {
    return url == kStartPageUrl || url == "tabrino://start";
}

}  // namespace browser
