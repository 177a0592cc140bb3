#include "browser/webkit/SoftwareDrawing.h"

#include <glib.h>

namespace browser {

bool HasRenderNode() {
    g_autoptr(GDir) dir = g_dir_open("/dev/dri", 0, nullptr);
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
    // A user who chose how the engine shares its buffers chose for the toolkit's GL too: the
    // engine's GPU buffers need it.
    if (HasRenderNode() || g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr) {
        return;
    }
    g_setenv("GDK_GL", "disable", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace browser
