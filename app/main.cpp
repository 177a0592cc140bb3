#include "app/TabrinoApp.h"

int main(int argc, char** argv) {
    // A URL handed to a running window ends this start before any toolkit is started.
    if (CTabrinoApp::HandOverFromCommandLine(argc, argv)) {
        return 0;
    }
    return wxEntry(argc, argv);
}
