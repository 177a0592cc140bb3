#pragma once

#include <wx/dataview.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/HistoryList.h"

class wxTextCtrl;

namespace platform {
class UrlHistory;
}

// The "历史记录" window of a main window: the addresses visited, the latest first under the
// heading of their day, a search that filters them by title and address as the user types,
// and the keys and clicks that open or delete them. Its list is read off the UI thread each
// time it is presented. Closing it only hides it.
class HistoryWindow : public wxFrame {
  public:
    // Opens an address in the active page, or in a new page behind it.
    using OpenUrl = std::function<void(const std::string& url, bool inBackground)>;

    HistoryWindow(wxWindow* parent, platform::UrlHistory& history, OpenUrl open);
    ~HistoryWindow() override;

    // Shown and in front, the search field with the keyboard, the list read afresh.
    void Present();

  private:
    class Model;

    void Read();
    void OnRead(std::shared_ptr<std::vector<HistoryEntry>> read);
    void Filter();
    // The selected rows and their entries, top to bottom, headings left out.
    std::vector<unsigned> SelectedRows() const;
    std::vector<const HistoryEntry*> SelectedEntries() const;
    void SelectRow(unsigned row);
    void OpenSelected(bool inBackground);
    void RemoveSelected();
    void OnCharHook(wxKeyEvent& event);
    void OnMiddleClick(wxMouseEvent& event);
    void LogRows() const;

    platform::UrlHistory& history;
    const OpenUrl open;
    wxTextCtrl* search = nullptr;
    wxDataViewCtrl* list = nullptr;
    wxObjectDataPtr<Model> model;
    std::vector<HistoryEntry> entries;
    std::vector<HistoryRow> rows;
    // Reads the file; joined before the next read and when the window goes.
    std::thread reader;
};
