#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

#include "app/CommandLine.h"

class CSingleDocTemplate;
namespace browser {
class ControlFactory;
}

class CTabrinoApp : public wxApp {
  public:
    CTabrinoApp();
    ~CTabrinoApp() override;

    // Runs before the toolkit starts: parses the command line and hands a URL to a running
    // window when there is one. True when this process has nothing more to do.
    static bool HandOverFromCommandLine(int argc, char** argv);

    bool OnInit() override;
    int OnExit() override;
    bool InitInstance();

  private:
    std::unique_ptr<browser::ControlFactory> engine;
    std::unique_ptr<CSingleDocTemplate> docTemplate;
};

wxDECLARE_APP(CTabrinoApp);
