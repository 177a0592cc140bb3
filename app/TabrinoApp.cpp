#include "app/TabrinoApp.h"

#include <wx/image.h>

#include <chrono>
#include <cstdlib>

#include "app/DocTemplate.h"
#include "app/TabrinoDoc.h"
#include "browser/webkit/WebKitFactory.h"
#include "frame/MainFrame.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "platform/DiagLog.h"
#include "platform/ProfileStore.h"
#include "platform/Rendezvous.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

wxIMPLEMENT_APP_NO_MAIN(CTabrinoApp);

namespace {

// Long enough for a busy running window, short enough that a hung one is given up on.
constexpr std::chrono::milliseconds kHandOffTimeout(3000);

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

std::string StartupToken() {
    const char* token = std::getenv("DESKTOP_STARTUP_ID");
    return token != nullptr ? token : "";
}

}  // namespace

CTabrinoApp::CTabrinoApp() {
    SetAppName(wxString::FromUTF8(res::LoadString(res::AFX_IDS_APP_TITLE).value_or("Tabrino")));
    SetVendorName("Zentrop");
}

CTabrinoApp::~CTabrinoApp() = default;

bool CTabrinoApp::HandOverFromCommandLine(int argc, char** argv) {
    const CCommandLineInfo info = ParseCommandLine(Arguments(argc, argv));
    if (info.url.empty()) {
        return false;
    }
    const auto result =
        platform::HandOverUrl(CMainFrame::kWindowClass, info.url, StartupToken(), kHandOffTimeout);
    return result == platform::HandOff::HandedOver;
}

bool CTabrinoApp::OnInit() {
    return InitInstance();
}

bool CTabrinoApp::InitInstance() {
    wxInitAllImageHandlers();

    CCommandLineInfo info = ParseCommandLine(Arguments(argc, argv));
    // Whatever the command line named is loaded into the first page once the window exists.
    const std::string remembered = info.url;

    engine = std::make_unique<browser::WebKitFactory>();
    browser::InstallControlFactory(engine.get());
    // The engine starts on the first page while the window is being built.
    engine->Prepare(remembered);

    docTemplate =
        std::make_unique<CSingleDocTemplate>(res::IDR_MAINFRAME, wxCLASSINFO(CTabrinoDoc),
                                             wxCLASSINFO(CMainFrame), wxCLASSINFO(CContainerView));
    CMainFrame* const frame = docTemplate->OpenDocumentFile();
    if (frame == nullptr) {
        return false;
    }
    SetTopWindow(frame);
    frame->Show();
    frame->Update();

    if (!remembered.empty()) {
        if (CIEView* const page = frame->GetActivePage()) {
            page->NavigateTo(remembered);
        }
    }
    platform::DiagLog::Write("ready");
    return true;
}

int CTabrinoApp::OnExit() {
    platform::ExitInstanceWrites(platform::Profile());
    browser::InstallControlFactory(nullptr);
    return wxApp::OnExit();
}
