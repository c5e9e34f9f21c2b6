// TFormMgr: loads screen packages on demand and creates forms by class name.
//
// A package is loaded the first time one of its classes is asked for and kept
// for that class name (the whole name, however long); a package whose class
// is unknown is unloaded at once.  The manager owns the forms it creates:
// FormClose destroys one, and the destructor destroys the rest and only then
// unloads the packages, last loaded first.  A package that cannot be loaded
// or an unknown class raises VclException.  Host's thread only.
#ifndef QUOTEHUB_FORM_MGR_H_
#define QUOTEHUB_FORM_MGR_H_

#include <memory>
#include <string>
#include <vector>

#include "addon/plover_base.h"
#include "winport/process.h"

namespace quotehub {

class TFormMgr {
 public:
  // `application` owns the forms on the host's side.
  explicit TFormMgr(addon::TPloverBaseEx* application);
  virtual ~TFormMgr();
  TFormMgr(const TFormMgr&) = delete;
  TFormMgr& operator=(const TFormMgr&) = delete;

  // A new form of `class_name` from `package` (a library name or path).
  virtual addon::TPloverBaseEx* FormLoad(const std::string& package, const std::string& class_name);
  virtual addon::TPloverBaseEx* ChartLoad(const std::string& package, const std::string& class_name);
  // Destroys a form this manager created; false for any other.
  virtual bool FormClose(addon::TPloverBaseEx* form);

  int LoadedCount() const { return static_cast<int>(loaded_.size()); }
  int FormCount() const { return static_cast<int>(forms_.size()); }

 private:
  struct Loaded {
    std::string class_name;
    winport::HMODULE handle;
  };

  addon::TPloverBaseEx* application_;
  std::vector<Loaded> loaded_;
  std::vector<addon::TPloverBaseEx*> forms_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_FORM_MGR_H_
