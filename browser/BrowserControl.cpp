/*
 * Keeps one process-wide control factory as a bare pointer: null until installed, never deleted
 * here.
 */
#include "browser/BrowserControl.h"

namespace browser {
namespace {
ControlFactory* installedFactory = nullptr;
}

void InstallControlFactory(ControlFactory* factory) {
    installedFactory = factory;
}
ControlFactory* InstalledControlFactory() {
    return installedFactory;
}

}  // namespace browser
