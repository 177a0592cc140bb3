#include "app/TabrinoApp.h"

int main(int argc, char** argv) {
    CTabrinoApp::SetCommandLine(argc, argv);
    return wxEntry(argc, argv);
}
