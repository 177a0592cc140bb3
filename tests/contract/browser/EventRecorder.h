/*
 * Turns a control's callbacks into lines of text that tests can wait for, filter and compare as
 * plain lists. Callbacks append to one log in the order of arrival, and the two queries read it
 * without changing it, so clearing it between steps is up to the test.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/BrowserControl.h"

// A page stand-in: writes down every event of its control, in order, as readable lines.
class EventRecorder : public browser::BrowserEvents {
  public:
    // Leaves cancel as the caller set it, so the recorder itself never calls off a load.
    void OnBeforeNavigate2(const std::string& url, bool& cancel) override {
        log.push_back("BeforeNavigate2 " + url);
    }
    void OnNavigateComplete2(const std::string& url) override {
        log.push_back("NavigateComplete2 " + url);
    }
    void OnDocumentComplete(const std::string& url) override {
        log.push_back("DocumentComplete " + url);
    }
    void OnTitleChange(const std::string& text) override { log.push_back("TitleChange " + text); }
    void OnCommandStateChange(long command, bool enable) override {
        log.push_back("CommandStateChange " + std::to_string(command) + " " +
                      (enable ? "on" : "off"));
    }
    void OnNewWindow2(browser::BrowserControl*& target, bool& cancel) override {
        log.push_back("NewWindow2");
        // Without a makeTarget the target is set to null. The pointer carries no ownership:
        // whoever made the control has to keep it alive.
        target = makeTarget ? makeTarget() : nullptr;
    }
    void OnStatusTextChange(const std::string& text) override {
        log.push_back("StatusTextChange " + text);
    }

    void OnCloseAnswered(bool mayClose) override {
        log.push_back(std::string("CloseAnswered ") + (mayClose ? "leave" : "stay"));
    }
    void OnCloseQuestion() override { log.push_back("CloseQuestion"); }

    bool Saw(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The lines that start with one of the given event names, in order.
    std::vector<std::string> Only(const std::vector<std::string>& names) const {
        std::vector<std::string> kept;
        for (const auto& line : log) {
            for (const auto& name : names) {
                // The added space stops a name from matching a longer one that begins with it.
                // Events without details, such as "NewWindow2", are matched by the equality.
                if (line.starts_with(name + " ") || line == name) {
                    kept.push_back(line);
                    // Keeps a line from being added twice when two of the names match it.
                    break;
                }
            }
        }
        return kept;
    }

    std::vector<std::string> log;
    // Optional; a test sets it to supply the control for a new window.
    std::function<browser::BrowserControl*()> makeTarget;
};
