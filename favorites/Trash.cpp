/*
 * Moves a path to the trash through GIO, waiting until the call finishes, and reduces any error to
 * a false result.
 */
#include "favorites/Trash.h"

#include <gio/gio.h>

#include <memory>

namespace favorites {

bool MoveToTrash(const std::string& path) {
    const std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()),
                                                                 g_object_unref);
    GError* error = nullptr;
    const bool trashed = g_file_trash(file.get(), nullptr, &error) != FALSE;
    // On failure GIO allocates the error, which the caller must free.
    if (error != nullptr) {
        g_error_free(error);
    }
    return trashed;
}

}  // namespace favorites
