#include "app/TabrinoApp.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/AboutDlg.h"
#include "app/DocTemplate.h"
#include "app/TabrinoDoc.h"
#include "browser/DownloadList.h"
#include "browser/webkit/SoftwareDrawing.h"
#include "browser/webkit/WebKitFactory.h"
#include "frame/MainFrame.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "platform/DesktopColourScheme.h"
#include "platform/DiagLog.h"
#include "platform/ProfileStore.h"
#include "platform/RendezvousStart.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

wxIMPLEMENT_APP_NO_MAIN(CTabrinoApp);

namespace {
// The command line as the process got it: bytes, whatever the locale says about them.
std::vector<std::string> rawArguments;

// A toolkit assertion is our fault, never the user's question to answer: it goes to the
// error output, one line each, and the program carries on as a release build would.
void LogAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
               const wxString& message) {
    std::fprintf(stderr, "tabrino-browser: assert \"%s\" failed in %s() at %s:%d: %s\n",
                 condition.utf8_string().c_str(), function.utf8_string().c_str(),
                 file.utf8_string().c_str(), line, message.utf8_string().c_str());
}
}  // namespace

void CTabrinoApp::UseChineseToolkitTexts() {
    // The program speaks Simplified Chinese whatever the locale, and so do the toolkit's own
    // dialogs (the find dialog, for one) when its catalogue is installed.
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLanguage(wxLANGUAGE_CHINESE_SIMPLIFIED);
    translations->AddStdCatalog();
    wxTranslations::Set(translations.release());
}

void CTabrinoApp::SetCommandLine(int argc, char** argv) {
    rawArguments.assign(argv + std::min(argc, 1), argv + argc);
}

void CTabrinoApp::ChooseEngineDrawing() {
    browser::ChooseDrawingBeforeToolkit();
}

CTabrinoApp::CTabrinoApp() {
    wxSetAssertHandler(LogAssert);
    SetAppName(wxString::FromUTF8(res::LoadString(res::AFX_IDS_APP_TITLE).value_or("Tabrino")));
    SetVendorName(wxASCII_STR("Zentrop"));
}

CTabrinoApp::~CTabrinoApp() = default;

bool CTabrinoApp::OnInit() {
    return InitInstance();
}

bool CTabrinoApp::InitInstance() {
    // Whatever the command line named is loaded into the first page once the window exists.
    const std::string remembered = ParseCommandLine(rawArguments).url;

    // The engine starts on the first page before anything else, so that its processes start
    // while the window is being built.
    engine = std::make_unique<browser::WebKitFactory>();
    browser::InstallControlFactory(engine.get());
    engine->Prepare(remembered);
    // Asked before the window is built, so that the desktop's answer is likely in before it is
    // drawn; not before the first page, whose load does not need it.
    colourScheme = std::make_unique<platform::DesktopColourScheme>();

    Bind(wxEVT_MENU, &CTabrinoApp::OnAppAbout, this, res::ID_APP_ABOUT);
    wxInitAllImageHandlers();
    UseChineseToolkitTexts();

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
    platform::launch::ReportStarted();
    // Looked for only once the first page has started, so a slow disk cannot hold it up.
    frame->CallAfter([frame, reuse = remembered.empty()] { frame->OfferRestore(reuse); });
    return true;
}

void CTabrinoApp::OnAppAbout(wxCommandEvent& event) {
    ShowAboutBox(GetTopWindow());
}

int CTabrinoApp::OnExit() {
    // A download still running at the end is stopped, and its part file goes with it.
    browser::DownloadList::Program().CancelAll();
    platform::ExitInstanceWrites(platform::Profile());
    browser::InstallControlFactory(nullptr);
    return wxApp::OnExit();
}
