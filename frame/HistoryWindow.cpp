/*
 * Shows the visited addresses in a virtual list under a search field. Present starts Read, whose
 * thread loads the file and hands the result to OnRead on the UI thread; Filter then builds `rows`
 * from `entries` and the search text and resets the model. The model holds no rows of its own but
 * looks into the window's two vectors by index, so a change to `entries` must be followed by
 * Filter. Keys and clicks go the other way, from selected rows back to entries.
 */
#include "frame/HistoryWindow.h"

#include <wx/artprov.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "platform/DiagLog.h"
#include "platform/DrawnAccessible.h"
#include "platform/UrlHistory.h"

namespace {

wxString Text(const std::string& text) {
    return wxString::FromUTF8(text);
}

// Serves both as the model's column numbers, given when the columns are appended, and as the test
// in GetValueByRow.
enum Column : unsigned { kTitleColumn, kAddressColumn };

// How many rows the diagnostic log spells out, from the top.
constexpr std::size_t kLoggedRows = 40;

// The theme's icon of a web page, as the favourites tree shows one.
wxIcon PageIcon() {
    // The first name that yields an icon wins; if neither does, the rows get an empty icon.
    for (const char* name : {"text-html", wxART_NORMAL_FILE}) {
        if (wxIcon icon =
                wxArtProvider::GetIcon(wxASCII_STR(name), wxASCII_STR(wxART_LIST), wxSize(16, 16));
            icon.IsOk()) {
            return icon;
        }
    }
    return {};
}

}  // namespace

// The rows as the list asks for them: only those on screen are ever asked.
class HistoryWindow::Model : public wxDataViewVirtualListModel {
  public:
    // The icon is looked up once here, as GetValueByRow runs for each cell drawn.
    explicit Model(const HistoryWindow& window) : window(window), pageIcon(PageIcon()) {}

    // `row` must be below rows.size(), which holds because Filter resets the model to the new
    // count whenever it replaces the rows.
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
        const HistoryRow& shown = window.rows[row];
        if (!shown.heading.empty()) {
            value = column == kTitleColumn ? wxVariant(wxDataViewIconText(Text(shown.heading)))
                                           : wxVariant(wxString());
            return;
        }
        const HistoryEntry& entry = window.entries[shown.entry];
        if (column == kAddressColumn) {
            value = Text(entry.shown);
            return;
        }
        // The icon column takes a wxDataViewIconText, not a plain string. An entry without a title
        // shows its address in both columns.
        value = wxVariant(wxDataViewIconText(Text(entry.title.empty() ? entry.shown : entry.title),
                                             IconFor(entry)));
    }

    bool GetAttrByRow(unsigned row, unsigned, wxDataViewItemAttr& attr) const override {
        if (window.rows[row].heading.empty()) {
            return false;
        }
        attr.SetBold(true);
        return true;
    }

    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

  private:
    // The place of the site's own icon; the theme's page icon stands in for every site.
    const wxIcon& IconFor(const HistoryEntry&) const { return pageIcon; }

    const HistoryWindow& window;
    const wxIcon pageIcon;
};

HistoryWindow::HistoryWindow(wxWindow* parent, platform::UrlHistory& history, OpenUrl open)
    // Kept above its main window, which stays usable beside it.
    : wxFrame(parent, wxID_ANY, Text("历史记录"), wxDefaultPosition, wxSize(720, 480),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      history(history),
      open(std::move(open)) {
    auto* const panel = new wxPanel(this);
    search = new wxTextCtrl(panel, wxID_ANY);
    search->SetHint(Text("搜索历史记录"));
    platform::SetAccessibleName(*search, Text("搜索历史记录"));
    list = new wxDataViewCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxDV_MULTIPLE | wxDV_ROW_LINES);
    // The pointer takes over the model's first reference; the control adds its own when the model
    // is associated.
    model = wxObjectDataPtr<Model>(new Model(*this));
    list->AssociateModel(model.get());
    list->AppendIconTextColumn(Text("标题"), kTitleColumn, wxDATAVIEW_CELL_INERT, 360);
    list->AppendTextColumn(Text("地址"), kAddressColumn, wxDATAVIEW_CELL_INERT, 320);
    platform::SetAccessibleName(*list, Text("历史记录"));

    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(search, wxSizerFlags().Expand().Border());
    sizer->Add(list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    panel->SetSizer(sizer);

    search->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(); });
    list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent&) { OpenSelected(false); });
    list->Bind(wxEVT_MIDDLE_UP, &HistoryWindow::OnMiddleClick, this);
    // The hook sees a key before the focused control does, so the list and the search field cannot
    // use it up first.
    Bind(wxEVT_CHAR_HOOK, &HistoryWindow::OnCharHook, this);
    // The window belongs to its main window and comes back from the menu.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed has to go on to the default handling, which destroys the
        // window.
        if (event.CanVeto()) {
            event.Veto();
            Hide();
        } else {
            event.Skip();
        }
    });
    CentreOnParent();
}

HistoryWindow::~HistoryWindow() {
    // The reader uses `this`, so it must end before the window does; destroying a std::thread that
    // is still joinable would also end the program.
    if (reader.joinable()) {
        reader.join();
    }
}

void HistoryWindow::Present() {
    Show();
    Raise();
    search->SetFocus();
    search->SelectAll();
    // Rows from the last read stay on view until the new ones arrive.
    Read();
}

void HistoryWindow::Read() {
    // A thread that has finished is still joinable, and assigning over it would end the program.
    // If a read is still running, this waits for it.
    if (reader.joinable()) {
        reader.join();
    }
    // The answer comes back as an event of this window, which joins the reader before it goes.
    reader = std::thread([this, path = history.Path()] {
        // The shared pointer lets the event carry the entries to the UI thread without copying the
        // vector. The thread works on its own copy of the path and never touches `entries` or
        // `rows`.
        auto read = std::make_shared<std::vector<HistoryEntry>>(ReadHistoryEntries(path));
        CallAfter([this, read] { OnRead(read); });
    });
}

void HistoryWindow::OnRead(std::shared_ptr<std::vector<HistoryEntry>> read) {
    entries = std::move(*read);
    Filter();
}

void HistoryWindow::Filter() {
    // The rows are replaced before the reset, so that the model answers from the new ones when the
    // list asks. Taking the time afresh keeps "今天" right after midnight.
    rows = HistoryRows(entries, search->GetValue().utf8_string(), std::time(nullptr));
    model->Reset(static_cast<unsigned>(rows.size()));
    LogRows();
}

std::vector<unsigned> HistoryWindow::SelectedRows() const {
    wxDataViewItemArray selected;
    list->GetSelections(selected);
    std::vector<unsigned> chosen;
    for (const wxDataViewItem& item : selected) {
        if (const unsigned row = model->GetRow(item);
            row < rows.size() && rows[row].heading.empty()) {
            chosen.push_back(row);
        }
    }
    // Sorted because callers take front() as the topmost row, whatever order the control reports.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The pointers lead into `entries` and hold only until it is next replaced or erased from.
std::vector<const HistoryEntry*> HistoryWindow::SelectedEntries() const {
    std::vector<const HistoryEntry*> found;
    for (const unsigned row : SelectedRows()) {
        found.push_back(&entries[rows[row].entry]);
    }
    return found;
}

void HistoryWindow::OpenSelected(bool inBackground) {
    const std::vector<const HistoryEntry*> chosen = SelectedEntries();
    if (chosen.empty()) {
        return;
    }
    // A page in front takes one address; pages behind take them all.
    if (!inBackground) {
        open(chosen.front()->url, false);
        return;
    }
    for (const HistoryEntry* entry : chosen) {
        open(entry->url, true);
    }
}

void HistoryWindow::RemoveSelected() {
    const std::vector<unsigned> chosen = SelectedRows();
    if (chosen.empty()) {
        return;
    }
    // The addresses are copied first: erasing shifts `entries`, and the indexes in `rows` are
    // wrong until Filter rebuilds them.
    std::vector<std::string> urls;
    for (const unsigned row : chosen) {
        urls.push_back(entries[rows[row].entry].url);
    }
    history.Remove(urls);
    std::erase_if(entries, [&urls](const HistoryEntry& entry) {
        return std::find(urls.begin(), urls.end(), entry.url) != urls.end();
    });
    Filter();
    // The keyboard stays in the list, on the row that took the first deleted one's place.
    if (!rows.empty()) {
        // With a heading and entries a, b, c in rows 0 to 3, deleting a and b leaves two rows and
        // selects row 1, now c. Deleting c alone leaves three rows, so 3 is cut to 2, which is b.
        SelectRow(std::min(chosen.front(), static_cast<unsigned>(rows.size() - 1)));
    }
    platform::DiagLog::Write("history-removed", {},
                             {{"count", static_cast<long long>(urls.size())}});
}

void HistoryWindow::SelectRow(unsigned row) {
    const wxDataViewItem item = model->GetItem(row);
    // The list allows several selected rows, so Select alone would add to the selection.
    list->UnselectAll();
    list->Select(item);
    list->SetCurrentItem(item);
    list->EnsureVisible(item);
}

void HistoryWindow::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    const bool inList = FindFocus() == list;
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // Plain Enter in the list is not taken here: it is skipped on to the list, whose activation
    // event opens the entry in front.
    if (inList && enter && modifiers == wxMOD_CONTROL) {
        OpenSelected(true);
    } else if (inList && (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) &&
               modifiers == wxMOD_NONE) {
        RemoveSelected();
    } else if (FindFocus() == search && (key == WXK_DOWN || enter) && modifiers == wxMOD_NONE &&
               !rows.empty()) {
        // From the search field down into the list, at its first address.
        list->SetFocus();
        // Rows that exist begin with a heading followed by its first entry, so this picks row 1.
        SelectRow(rows.size() > 1 && !rows[0].heading.empty() ? 1 : 0);
    } else if ((key == 'F' || key == 'L') && modifiers == wxMOD_CONTROL) {
        // Back to the search field, its words selected, as in a page's find.
        search->SetFocus();
        search->SelectAll();
    } else if (key == WXK_ESCAPE && modifiers == wxMOD_NONE) {
        // Goes through the close handler set in the constructor, which hides the window.
        Close();
    } else {
        event.Skip();
    }
}

void HistoryWindow::OnMiddleClick(wxMouseEvent& event) {
    wxDataViewItem item;
    wxDataViewColumn* column = nullptr;
    list->HitTest(event.GetPosition(), item, column);
    if (!item.IsOk()) {
        event.Skip();
        return;
    }
    // Opens the row under the pointer and leaves the selection alone; a heading does nothing.
    const unsigned row = model->GetRow(item);
    if (row < rows.size() && rows[row].heading.empty()) {
        open(entries[rows[row].entry].url, true);
    }
}

void HistoryWindow::LogRows() const {
    if (!platform::DiagLog::Enabled()) {
        return;
    }
    std::string texts;
    for (std::size_t row = 0; row < std::min(rows.size(), kLoggedRows); ++row) {
        const HistoryRow& shown = rows[row];
        // One line a row: a heading as "# 今天", an entry as its title, a tab and its address.
        texts +=
            (row == 0 ? "" : "\n") +
            (shown.heading.empty() ? entries[shown.entry].title + '\t' + entries[shown.entry].url
                                   : "# " + shown.heading);
    }
    // The count is of all rows, headings included: with 100 rows the text stops after 40 lines and
    // the count says 100.
    platform::DiagLog::Write("history-rows",
                             {{"search", search->GetValue().utf8_string()}, {"rows", texts}},
                             {{"count", static_cast<long long>(rows.size())}});
}
