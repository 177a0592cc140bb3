#include "browser/webkit/SoftwareDrawing.h"

#include <glib.h>

namespace browser {
namespace {
constexpr const char* kFirstRenderNode = "/dev/dri/renderD128";
}  // namespace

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
    // Naming the device the engine would hand its web processes spares it asking the GL driver
    // for one: that question alone loads the whole driver into the browser at the first load.
    // Nothing opens it while GPU buffers are off.
    g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", kFirstRenderNode, FALSE);
}

}  // namespace browser
