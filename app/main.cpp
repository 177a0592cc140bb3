#include "app/TabrinoApp.h"
#include "app/ToolkitLanguage.h"
#include "browser/SandboxProbe.h"
#include "platform/RendezvousStart.h"

int main(int argc, char** argv) {
    // Before any child is started, so that none keeps the launcher's lock or its wait.
    platform::launch::AdoptFromLauncher();
    // The sandbox probe runs while the toolkit and the window start; the engine takes its
    // answer just before the first web process.
    browser::StartSandboxProbe();
    CTabrinoApp::SetCommandLine(argc, argv);
    // Before the toolkit starts and before any engine process is spawned.
    UseChineseToolkitMessages();
    CTabrinoApp::ChooseEngineDrawing();
    return wxEntry(argc, argv);
}
