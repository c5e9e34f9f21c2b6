/*
 * Creates screens from dynamically loaded packages and keeps both the screens and the package
 * handles until they are given up. A load reuses the handle remembered for the class name or loads
 * the package, then asks the package's exported function for the form. The handle is recorded only
 * once a form exists, so a failed load leaves both lists as they were. Destruction deletes forms
 * before unloading packages.
 */
#include "form_loader.h"

#include <algorithm>

#include "addon/form_package.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace quotehub {

FormMgr::FormMgr(addon::TPloverBaseEx* application) : application_(application) {}

FormMgr::~FormMgr() {
  // Forms first: their code lives in the packages.
  while (!forms_.empty()) {
    addon::TPloverBaseEx* form = forms_.back();
    // Taken off the list before deletion, so a FormClose for the same form from its own destructor
    // finds nothing to delete again.
    forms_.pop_back();
    delete form;
  }
  for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) winport::FreeLibrary(it->handle);
}

addon::TPloverBaseEx* FormMgr::FormLoad(const std::string& package, const std::string& class_name) {
  // A known class name decides alone; `package` is then not looked at.
  const auto known = std::find_if(loaded_.begin(), loaded_.end(),
                                  [&](const Loaded& entry) { return entry.class_name == class_name; });
  winport::HMODULE handle = known != loaded_.end() ? known->handle : nullptr;
  const bool loaded_now = handle == nullptr;
  if (loaded_now) {
    handle = winport::LoadLibrary(package.c_str());
    if (handle == nullptr) {
      throw winport::VclException(
          winport::Format("Can't load package %s.\n%s", package.c_str(), winport::LastLoadError().c_str()));
    }
  }
  const auto create = reinterpret_cast<addon::CreateFormFunction>(winport::GetProcAddress(handle, addon::kCreateFormExport));
  addon::TPloverBaseEx* form = create != nullptr ? create(class_name.c_str(), application_) : nullptr;
  if (form == nullptr) {
    // Only a handle loaded by this call is released; a remembered one still serves its earlier
    // forms.
    if (loaded_now) winport::FreeLibrary(handle);
    throw winport::VclException(winport::Format("Class %s not found", class_name.c_str()));
  }
  if (loaded_now) loaded_.push_back({class_name, handle});
  forms_.push_back(form);
  return form;
}

addon::TPloverBaseEx* FormMgr::ChartLoad(const std::string& package, const std::string& class_name) {
  return FormLoad(package, class_name);
}

bool FormMgr::FormClose(addon::TPloverBaseEx* form) {
  const auto found = std::find(forms_.begin(), forms_.end(), form);
  if (found == forms_.end()) return false;
  forms_.erase(found);
  delete form;
  return true;
}

}  // namespace quotehub
