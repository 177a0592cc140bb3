#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

#include "app/CommandLine.h"

class CSingleDocTemplate;
namespace browser {
class ControlFactory;
}
namespace platform {
class DesktopColourScheme;
}

class CTabrinoApp : public wxApp {
  public:
    CTabrinoApp();
    ~CTabrinoApp() override;

    // How the engine draws; before the toolkit starts.
    static void ChooseEngineDrawing();
    // Keeps the command line's own bytes for start-up.
    static void SetCommandLine(int argc, char** argv);

    bool OnInit() override;
    int OnExit() override;
    bool InitInstance();

  private:
    static void UseChineseToolkitTexts();
    void OnAppAbout(wxCommandEvent& event);

    std::unique_ptr<platform::DesktopColourScheme> colourScheme;
    std::unique_ptr<browser::ControlFactory> engine;
    std::unique_ptr<CSingleDocTemplate> docTemplate;
};

wxDECLARE_APP(CTabrinoApp);
