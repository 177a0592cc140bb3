/*
 * Reads a bookmark file in the Netscape HTML format into a BookmarkTree and writes a favourites
 * menu out in the same format. For reading, the bytes are decoded to one string, Tokens cuts it
 * into tags and text runs, and HtmlReader follows the tags with a stack of open folders,
 * collecting text only while a title is open. Entities are decoded once per title or link, after
 * the cutting, so an escaped bracket can't start a tag. Writing is a recursive walk over the menu
 * entries.
 */
#include "favorites/BookmarkHtml.h"

#include "favorites/FavoriteMenu.h"
#include "favorites/ShortcutFile.h"
#include "platform/HtmlEscape.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace favorites {
namespace {

// Folds ASCII letters only, independent of the locale, so the bytes of UTF-8 characters pass
// unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
}

// Only the first argument is folded; the second must already be lower case or it can never match.
bool EqualsNoCase(std::string_view a, std::string_view lower) {
    return std::ranges::equal(a, lower, [](char x, char y) { return Lower(x) == y; });
}

// The character an entity at the start of `text` (just after "&") stands for, and the length
// of the entity's rest including ";"; nothing when it is none this reader knows.
std::optional<std::pair<char32_t, std::size_t>> Entity(std::string_view text) {
    // The semicolon must be among the first 12 characters. This keeps a lone "&" in a long text
    // from searching far ahead, and text without a nearby semicolon stays as it is.
    const std::size_t end = text.substr(0, 12).find(';');
    if (end == std::string_view::npos || end == 0) {
        return std::nullopt;
    }
    const std::string_view name = text.substr(0, end);
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && Lower(name[1]) == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        unsigned long value = 0;
        const auto [last, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // The number must use up all the digits: "#12x;" fails here, and so does one too large for
        // unsigned long. The entity then stays in the text as written.
        if (digits.empty() || error != std::errc() || last != digits.data() + digits.size()) {
            return std::nullopt;
        }
        // The length counts the semicolon: for "&#65;" the name "#65" ends at 3, so the result is
        // the letter A and 4.
        return std::pair{value > 0x10FFFF ? char32_t(0xFFFD) : char32_t(value), end + 1};
    }
    static constexpr std::array<std::pair<std::string_view, char32_t>, 6> kNamed{
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}}};
    for (const auto& [known, code] : kNamed) {
        if (EqualsNoCase(name, known)) {
            return std::pair{code, end + 1};
        }
    }
    return std::nullopt;
}

// Decodes in a single pass and doesn't look at its own output again, so "&amp;lt;" becomes "&lt;"
// and not a bracket.
std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&') {
            if (const auto entity = Entity(text.substr(at + 1))) {
                // "&#0;" stands for the replacement character, as in any HTML reader.
                platform::AppendUtf8(out, entity->first == 0 ? char32_t(0xFFFD) : entity->first);
                // Moves to the semicolon, and the loop's own step then passes it. In "&amp;x" at
                // goes from 0 to 4, and on to 5, the "x".
                at += entity->second;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

// Runs of blanks become one space, none at either end, as a page shows them.
std::string CollapseBlanks(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (IsBlank(c)) {
            // A blank is only remembered here and written before the next visible character.
            // Leading blanks find out empty and trailing ones are never written, so " a  b " gives
            // "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::string href;  // entities decoded
};

// Reads the document as a run of tags and texts, each byte once.
class Tokens {
  public:
    // Keeps a view only, so the text must outlive this object and the runs that Next hands out.
    explicit Tokens(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ >= text_.size(); }

    // The text before the next tag, or the tag at the current place; comments and
    // declarations are passed over.
    std::optional<Tag> Next(std::string_view& textRun) {
        textRun = {};
        // Each call moves at_ forward, which the loop in Read relies on to end. A passed-over
        // comment gives no tag and an empty run, which adds nothing to a title.
        const std::size_t open = text_.find('<', at_);
        if (open != at_) {
            const std::size_t end = open == std::string_view::npos ? text_.size() : open;
            textRun = text_.substr(at_, end - at_);
            at_ = end;
            return std::nullopt;
        }
        return ReadTag();
    }

  private:
    std::optional<Tag> ReadTag() {
        std::size_t at = at_ + 1;
        if (text_.substr(at).starts_with("!--")) {
            const std::size_t end = text_.find("-->", at + 3);
            // An unclosed comment takes the rest of the document, as an unclosed declaration does
            // below.
            at_ = end == std::string_view::npos ? text_.size() : end + 3;
            return std::nullopt;
        }
        if (at < text_.size() && (text_[at] == '!' || text_[at] == '?')) {
            const std::size_t end = text_.find('>', at);
            at_ = end == std::string_view::npos ? text_.size() : end + 1;
            return std::nullopt;
        }
        Tag tag;
        if (at < text_.size() && text_[at] == '/') {
            tag.closing = true;
            ++at;
        }
        const std::size_t nameStart = at;
        while (at < text_.size() && IsNameChar(text_[at])) {
            tag.name += Lower(text_[at++]);
        }
        if (at == nameStart) {
            // A "<" that opens no tag is text.
            at_ = at;
            // The name can't clash with a real tag, since "#" is no name character. In "a < b" the
            // reader gets this mark, puts the bracket back into an open title, and receives " b"
            // as the next run.
            return Tag{"#text-lt", false, {}};
        }
        ReadAttributes(at, tag);
        return tag;
    }

    // Must be left with at_ behind the closing bracket, or at the end of the text when there is
    // none. Attributes other than href are read too, because a quoted value may contain a bracket
    // that doesn't end the tag.
    void ReadAttributes(std::size_t at, Tag& tag) {
        while (at < text_.size() && text_[at] != '>') {
            if (IsBlank(text_[at]) || text_[at] == '/') {
                ++at;
                continue;
            }
            const std::size_t nameStart = at;
            while (at < text_.size() && !IsBlank(text_[at]) && text_[at] != '=' &&
                   text_[at] != '>') {
                ++at;
            }
            const std::string_view name = text_.substr(nameStart, at - nameStart);
            while (at < text_.size() && IsBlank(text_[at])) {
                ++at;
            }
            // An attribute without a value; the loop goes on from the character that stopped the
            // search.
            if (at >= text_.size() || text_[at] != '=') {
                continue;
            }
            ++at;
            while (at < text_.size() && IsBlank(text_[at])) {
                ++at;
            }
            const std::string_view value = ReadValue(at);
            if (EqualsNoCase(name, "href")) {
                tag.href = DecodeEntities(value);
            }
        }
        at_ = std::min(at + 1, text_.size());
    }

    std::string_view ReadValue(std::size_t& at) {
        if (at < text_.size() && (text_[at] == '"' || text_[at] == '\'')) {
            const char quote = text_[at];
            // With no closing quote the value runs to the end of the text. The min calls keep the
            // positions in range for substr and the caller.
            const std::size_t end = std::min(text_.find(quote, at + 1), text_.size());
            const std::string_view value = text_.substr(at + 1, end - at - 1);
            at = std::min(end + 1, text_.size());
            return value;
        }
        const std::size_t start = at;
        while (at < text_.size() && !IsBlank(text_[at]) && text_[at] != '>') {
            ++at;
        }
        return text_.substr(start, at - start);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Tags that end a title left open: the next entry or a folder's bounds.
bool EndsTitle(const Tag& tag) {
    return tag.name == "dt" || tag.name == "dl" || tag.name == "dd" || tag.name == "h3" ||
           tag.name == "a" || tag.name == "hr";
}

// Good for one document: the tree is moved out at the end, and the folder stack is not reset.
class HtmlReader {
  public:
    BookmarkTree Read(std::string_view text) {
        Tokens tokens(text);
        while (!tokens.AtEnd()) {
            std::string_view run;
            const std::optional<Tag> tag = tokens.Next(run);
            if (!tag) {
                // Text outside a title is dropped, which also discards the heading and page title
                // at the top of the file.
                if (open_ != Open::None) {
                    title_.append(run);
                }
                continue;
            }
            if (tag->name == "#text-lt") {
                if (open_ != Open::None) {
                    title_ += '<';
                }
                continue;
            }
            OnTag(*tag);
        }
        // Stores an entry whose title was still open when the text ended.
        Finish();
        return std::move(tree_);
    }

  private:
    enum class Open { None, Folder, Bookmark };

    void OnTag(const Tag& tag) {
        if (open_ != Open::None) {
            // The matching end tag finishes the title and is used up. Another tag that ends a
            // title also finishes it, but is then handled below as usual; an A tag inside an open
            // H3 thus stores the folder and starts a bookmark.
            const bool ends = (open_ == Open::Folder && tag.name == "h3" && tag.closing) ||
                              (open_ == Open::Bookmark && tag.name == "a" && tag.closing);
            if (!ends && !EndsTitle(tag)) {
                return;  // a tag inside a title
            }
            Finish();
            if (ends) {
                return;
            }
        }
        if (tag.closing) {
            // The bottom entry is never popped, so surplus end tags do no harm and back() always
            // has an element.
            if (tag.name == "dl" && folders_.size() > 1) {
                folders_.pop_back();
            }
            return;
        }
        if (tag.name == "dl") {
            // A list right after a folder heading belongs to that folder; one without a heading,
            // like the outermost, repeats the current folder. So each list pushes one entry and
            // its end tag pops one. With a folder A, the stack goes from top to top, top, then
            // top, top, A, and back the same way.
            folders_.push_back(pending_.value_or(folders_.back()));
            pending_.reset();
        } else if (tag.name == "h3") {
            open_ = Open::Folder;
        } else if (tag.name == "a") {
            open_ = Open::Bookmark;
            // Kept until the title ends, because the bookmark is added only in Finish, when this
            // tag is gone.
            href_ = tag.href;
        } else if (tag.name == "hr") {
            tree_.Skip();
        }
    }

    void Finish() {
        // Decoding comes before collapsing, so a blank written as an entity is collapsed too,
        // while a no-break space stays.
        const std::string title = CollapseBlanks(DecodeEntities(title_));
        if (open_ == Open::Folder) {
            pending_ = tree_.AddFolder(folders_.back(), title);
        } else if (open_ == Open::Bookmark) {
            tree_.AddBookmark(folders_.back(), title, href_);
            // A bookmark between a heading and a list cuts their link, and the list then counts
            // for the current folder.
            pending_.reset();
        }
        open_ = Open::None;
        title_.clear();
        href_.clear();
    }

    BookmarkTree tree_;
    std::vector<int> folders_{BookmarkTree::kTop};
    std::optional<int> pending_;  // the folder whose <DL> may come next
    Open open_ = Open::None;
    std::string title_;
    std::string href_;
};

// Writes the nesting that OnTag expects: a folder's heading directly followed by its list. Labels
// and URLs are escaped because they may contain brackets, quotes or "&".
void WriteEntries(const std::vector<FavoriteMenuEntry>& entries, const FavoriteMenu& menu,
                  const std::string& indent, std::string& out) {
    for (const FavoriteMenuEntry& entry : entries) {
        if (entry.isFolder) {
            out += indent + "<DT><H3>" + platform::HtmlEscape(entry.label) + "</H3>\n";
            out += indent + "<DL><p>\n";
            WriteEntries(entry.children, menu, indent + "    ", out);
            out += indent + "</DL><p>\n";
        } else {
            // An index beyond the URL list gives an empty link, so the entry keeps its title and
            // place.
            const std::string& url =
                entry.index < menu.favoriteUrls.size() ? menu.favoriteUrls[entry.index] : "";
            out += indent + "<DT><A HREF=\"" + platform::HtmlEscape(url) + "\">" +
                   platform::HtmlEscape(entry.label) + "</A>\n";
        }
    }
}

}  // namespace

BookmarkTree ReadBookmarksHtml(std::string_view bytes) {
    // The tokens are views into this string, so it has to live until Read returns.
    const std::string text = DecodeShortcutBytes(bytes);
    return HtmlReader().Read(text);
}

std::string WriteBookmarksHtml(const FavoriteMenu& menu) {
    std::string out =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n"
        "<DL><p>\n";
    // The fixed head opens the outermost list, so the entries start one level in and the list is
    // closed after them.
    WriteEntries(menu.entries, menu, "    ", out);
    out += "</DL><p>\n";
    return out;
}

}  // namespace favorites
