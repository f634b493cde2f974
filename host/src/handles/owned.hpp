#pragma once
// Owning pointers for C handles that are released by a function: GObject references, WebKit's
// reference-counted boxes, GLib buffers. For local variables `g_autoptr` does the same job; these
// are for members and for handles that move between owners.

#include <glib-object.h>

#include <memory>

namespace quillora {

template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* handle) const noexcept {
    Release(handle);
  }
};

// A handle released with `Release` when the owner goes; null is never released.
template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

// One strong reference to a GObject.
template <typename T>
using GObjectRef = Owned<T, g_object_unref>;

// Takes a new reference to `object` (which stays valid for the caller too).
template <typename T>
[[nodiscard]] GObjectRef<T> add_ref(T* object) {
  return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace quillora
