#pragma once

#include <glib-object.h>

#include <memory>

namespace platform {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject, for every file that may use the toolkit under wx.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a new reference, sinking a floating one (fresh GTK widgets are floating).
template <typename T>
GObjectPtr<T> AdoptSunk(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

}  // namespace platform
