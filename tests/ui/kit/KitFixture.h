#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/frame.h>

#include <string>
#include <vector>

// Lets pending GUI work (layout, posted events, drawing) happen.
void Pump();
// One idle pass, as the main loop makes when it has nothing else to do.
void RunIdle();
// Sends a mouse event to `window` as if the pointer were at `at`.
void SendMouse(wxWindow& window, wxEventType type, const wxPoint& at);
void Click(wxWindow& window, const wxPoint& at);
wxPoint Centre(const wxRect& rect);

// A shown frame for the controls under test, and a log of what reaches it.
class KitFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void Record(const std::string& line) { log.push_back(line); }

    wxFrame* frame = nullptr;
    std::vector<std::string> log;
};
