#include "browser/webkit/SoftwareDrawing.h"

#include <glib.h>

namespace browser {

bool HasRenderNode(const char* devices) {
    g_autoptr(GDir) dir = g_dir_open(devices, 0, nullptr);
    if (dir == nullptr) {
        return false;
    }
    for (const gchar* name = g_dir_read_name(dir); name != nullptr; name = g_dir_read_name(dir)) {
        if (g_str_has_prefix(name, "renderD")) {
            return true;
        }
    }
    return false;
}

void ChooseDrawingBeforeToolkit() {
    if (HasRenderNode()) {
        return;
    }
    g_setenv("GDK_GL", "disable", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace browser
