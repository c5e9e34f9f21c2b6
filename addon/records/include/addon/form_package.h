// How a screen package offers its forms: the package (a shared library)
// exports CreateForm, which creates a form of a registered class name with the
// given owner, or returns null for a class it does not register.  The form is
// the package's code: it must be destroyed before the package is unloaded.
#ifndef ADDON_FORM_PACKAGE_H_
#define ADDON_FORM_PACKAGE_H_

#include "addon/plover_base.h"

namespace addon {

inline constexpr char kCreateFormExport[] = "CreateForm";
using CreateFormFunction = TPloverBaseEx* (*)(const char* class_name, TPloverBaseEx* owner);

}  // namespace addon

#endif  // ADDON_FORM_PACKAGE_H_
