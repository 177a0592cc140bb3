#include "app/TabrinoApp.h"
#include "app/ToolkitLanguage.h"

int main(int argc, char** argv) {
    CTabrinoApp::SetCommandLine(argc, argv);
    // Before the toolkit starts and before any engine process is spawned.
    UseChineseToolkitMessages();
    return wxEntry(argc, argv);
}
