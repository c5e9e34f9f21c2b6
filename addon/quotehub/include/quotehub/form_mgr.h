// TFormMgr: loads screen packages on demand and creates forms by class name
// (a package offers its forms through addon/form_package.h).
//
// A package is loaded the first time one of its classes is asked for and kept
// for that class name (the whole name, however long); a package whose class
// is unknown is unloaded at once.  The manager owns the forms it creates:
// FormClose destroys one, and deleting the manager destroys the rest and only
// then unloads the packages, last loaded first.  A package that cannot be
// loaded or an unknown class raises winport::VclException.  An interface: the
// host gets one from Quotehub's CreateFormMgr; host's thread only.
#ifndef QUOTEHUB_FORM_MGR_H_
#define QUOTEHUB_FORM_MGR_H_

#include <string>

#include "addon/plover_base.h"

namespace quotehub {

class TFormMgr {
 public:
  virtual ~TFormMgr() = default;

  // A new form of `class_name` from `package` (a library name or path).
  virtual addon::TPloverBaseEx* FormLoad(const std::string& package, const std::string& class_name) = 0;
  virtual addon::TPloverBaseEx* ChartLoad(const std::string& package, const std::string& class_name) = 0;
  // Destroys a form this manager created; false for any other.
  virtual bool FormClose(addon::TPloverBaseEx* form) = 0;
  virtual int LoadedCount() const = 0;
};

}  // namespace quotehub

#endif  // QUOTEHUB_FORM_MGR_H_
