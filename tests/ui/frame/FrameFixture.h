#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DocTemplate.h"
#include "browser/fake/FakeBrowserControl.h"
#include "browser/fake/FakeControlFactory.h"
#include "frame/MainFrame.h"

class CIEView;
class CViewManView;

// A main frame with its first page, every page on the fake engine.
class FrameTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the frame; tests that change settings first do so before calling it. Unless told
    // otherwise, waits for the first page's load to end.
    void MakeFrame(bool settle = true);

    CViewManView& Pages() const;
    CIEView* Page(int index) const;
    browser::FakeBrowserControl& ControlOf(const CIEView* page) const;
    // Opens pages until there are count of them; the last one stays active.
    void OpenPagesUntil(int count);
    // Waits until no fake control is loading.
    bool SettleLoads() const;
    std::string TabText(int index) const;
    std::string WindowTitle() const;
    void ClickTab(int index);
    // As the command's menu item or key would.
    void Command(int id);

    browser::FakeControlFactory factory;
    std::unique_ptr<CSingleDocTemplate> docTemplate;
    CMainFrame* frame = nullptr;
};

// Runs xdotool with the commands, then lets the events arrive.
void XInput(const std::string& commands);

// Writes a setting the frame reads at construction.
void WriteSetting(const std::string& value, int number);
void WriteSetting(const std::string& value, const std::string& text);
