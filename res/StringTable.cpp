/*
 * Keeps the program's texts in one constant table keyed by id and serves them whole or by part.
 * LoadString returns the full entry, while PromptOf and TooltipOf go through Part, which cuts out
 * one line. Both ways look the id up with Find, and the results are copies that the caller owns.
 */
#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "res/ResourceIds.h"

namespace res {
namespace {

struct Entry {
    int id;
    std::string_view text;
};

// The search is linear and the first match wins, so the order is free but a second entry with the
// same id would never be found. The first three entries have no line break and therefore no
// tooltip.
constexpr std::array kEntries{
    Entry{AFX_IDS_APP_TITLE, "Tabrino"},
    Entry{AFX_IDS_IDLEMESSAGE, "就绪"},
    Entry{ID_INDICATOR_CAPS, "大写"},
    Entry{ID_GO_BACK, "向后一页\n向后"},
    Entry{ID_GO_FORWARD, "向前一页\n向前"},
    Entry{ID_STOP, "停止\n停止"},
    Entry{ID_REFRESH, "刷新当前页\n刷新"},
    Entry{ID_GO_HOME, "浏览起始页\n首页"},
    Entry{ID_GO_SEARCH, "跳转到搜索页\n搜索"},
    Entry{ID_VIEW_SOURCE, "查看源文件\n查看源文件"},
    Entry{ID_PRINT_PAGE, "打印本页\n打印"},
    Entry{ID_TEXT_SIZE, "调整字体大小\n字体"},
    Entry{ID_FAVORITES, "收藏夹\n收藏"},
    Entry{ID_NEW_WINDOW, "新建窗口\n新建窗口"},
    Entry{ID_OPEN_URL, "打开URL\n打开"},
    Entry{ID_SAVE_AS, "本页另存为\n另存为"},
    Entry{ID_SAVE_PAGE, "保存本页面\n保存"},
    Entry{ID_CLOSE_PAGE, "关闭当前页\n关闭"},
    Entry{ID_CLOSE_ALL_PAGES, "关闭所有打开的浏览窗口\n关闭所有浏览窗口"},
    Entry{ID_REOPEN_CLOSED_PAGE, "重新打开最近关闭的网页\n重新打开关闭的页"},
    Entry{ID_SET_DEFAULT_BROWSER, "把Tabrino设为默认浏览器\n设为默认浏览器"},
    Entry{ID_APP_EXIT, "退出应用程序；提示保存文档\n退出"},
    Entry{ID_SELECT_ALL, "全部选择\n全选"},
    Entry{ID_CUT, "剪切被选对象并将其置于剪贴板上\n剪切"},
    Entry{ID_COPY, "复制被选对象并将其置于剪贴板上\n复制"},
    Entry{ID_PASTE, "从剪贴板里粘贴数据\n粘贴"},
    Entry{ID_EDIT_FIND, "查找指定的正文\n查找"},
    Entry{ID_VIEW_TOOLBAR, "显示或隐藏工具栏\n显隐工具栏"},
    Entry{ID_VIEW_STATUS_BAR, "显示或隐藏状态栏\n显隐状态栏"},
    Entry{ID_FULL_SCREEN, "让窗口占满整个屏幕，或回到原样\n全屏显示"},
    Entry{ID_VIEW_ADDRESS_BAR, "显示隐藏地址栏\n显隐地址栏"},
    Entry{ID_VIEW_PAGE_TITLE, "显示页面标题\n显示页面标题"},
    Entry{ID_ACTIVATE_NEW_WINDOW, "总是激活新打开的浏览窗口\n总是激活新窗口"},
    Entry{ID_INTERNET_OPTIONS, "更改Internet设置\n更改Internet设置"},
    Entry{ID_DOWNLOADS, "显示下载的文件和进度\n下载"},
    Entry{ID_VIEW_HISTORY, "查看和搜索访问过的网页\n历史记录"},
    Entry{ID_ADD_FAVORITE, "把本页添加到收藏夹\n添加到收藏夹"},
    Entry{ID_ORGANIZE_FAVORITES, "整理收藏夹\n整理收藏夹"},
    Entry{ID_IMPORT_EXPORT_FAVORITES,
          "从其他浏览器或书签文件导入收藏，或把收藏导出到书签文件\n导入和导出"},
    Entry{ID_APP_ABOUT, "显示程序信息，版本号和版权\n关于"},
    Entry{ID_SHOW_MAIN_WINDOW, "显示主浏览窗体\n显示主窗体"},
};

// The view points into a string literal, so it stays valid after the return.
std::optional<std::string_view> Find(int id) {
    const auto* const entry = std::ranges::find(kEntries, id, &Entry::id);
    if (entry == kEntries.end()) {
        return std::nullopt;
    }
    return entry->text;
}

// The n-th line-break-separated part of an entry, as the status bar and tooltips take it.
std::string Part(int id, int index) {
    const auto text = Find(id);
    if (!text) {
        return {};
    }
    std::string_view rest = *text;
    // Each round drops one part together with its line break. For ID_GO_BACK, index 1 removes
    // "向后一页\n" and leaves "向后"; index 0 skips the loop and keeps the start.
    for (int skipped = 0; skipped < index; ++skipped) {
        const auto lineBreak = rest.find('\n');
        // Too few parts gives an empty string, so a missing tooltip does not fall back to the
        // prompt.
        if (lineBreak == std::string_view::npos) {
            return {};
        }
        rest.remove_prefix(lineBreak + 1);
    }
    // In the last part find returns npos, and substr then takes all that is left.
    return std::string(rest.substr(0, rest.find('\n')));
}

}  // namespace

// Unlike PromptOf, which returns an empty string for an unknown id, this lets the caller tell a
// missing entry from an empty one.
std::optional<std::string> LoadString(int id) {
    const auto text = Find(id);
    if (!text) {
        return std::nullopt;
    }
    return std::string(*text);
}

std::string PromptOf(int id) {
    return Part(id, 0);
}

std::string TooltipOf(int id) {
    return Part(id, 1);
}

}  // namespace res
