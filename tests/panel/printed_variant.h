#pragma once

#include <glib.h>

#include <string>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// A value in GVariant's text form, with its type annotated where the form
// alone would not tell it; "(null)" for none. Expected values read as D-Bus
// tools print them.
inline std::string printed(const VariantPointer& variant) {
  if (!variant) return "(null)";
  gchar* text = g_variant_print(variant.get(), TRUE);
  std::string result = text;
  g_free(text);
  return result;
}

}  // namespace quillbar::platform::linux_desktop
