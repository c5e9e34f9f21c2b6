// The package's face to its host: TLogin is registered by class name while
// the package is loaded, and CreateForm makes forms of registered classes.
// _Login is the form the package made last.
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "addon/form_package.h"
#include "login_form.h"
#include "winport/base/export.h"

namespace {

using FormFactory = std::function<addon::TPloverBaseEx*(addon::TPloverBaseEx* owner)>;

std::map<std::string, FormFactory>& Classes() {
  static std::map<std::string, FormFactory> classes;
  return classes;
}

// Registers on load and unregisters on unload, as the unit's initialisation
// and finalisation do.
struct LoginUnit {
  LoginUnit() {
    Classes()["TLogin"] = [](addon::TPloverBaseEx* owner) { return new signgate::TLogin(owner); };
  }
  ~LoginUnit() { Classes().erase("TLogin"); }
} login_unit;

}  // namespace

WINPORT_EXPORT addon::TPloverBaseEx* _Login;
addon::TPloverBaseEx* _Login = nullptr;

WINPORT_EXPORT addon::TPloverBaseEx* CreateForm(const char* class_name, addon::TPloverBaseEx* owner) {
  return winport::GuardExport("CreateForm", static_cast<addon::TPloverBaseEx*>(nullptr),
                              [&]() -> addon::TPloverBaseEx* {
                                if (class_name == nullptr) return nullptr;
                                const auto found = Classes().find(class_name);
                                if (found == Classes().end()) return nullptr;
                                addon::TPloverBaseEx* form = found->second(owner);
                                if (std::strcmp(class_name, "TLogin") == 0) _Login = form;
                                return form;
                              });
}
