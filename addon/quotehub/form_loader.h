// The package loader behind TFormMgr (quotehub/form_mgr.h).
#ifndef QUOTEHUB_FORM_LOADER_H_
#define QUOTEHUB_FORM_LOADER_H_

#include <string>
#include <vector>

#include "quotehub/form_mgr.h"
#include "winport/os/process.h"

namespace quotehub {

// Owns the forms and package handles, and is not copyable because a copy would delete and unload
// them a second time.
class FormMgr final : public TFormMgr {
 public:
  // `application` owns the forms on the host's side.
  explicit FormMgr(addon::TPloverBaseEx* application);
  ~FormMgr() override;
  FormMgr(const FormMgr&) = delete;
  FormMgr& operator=(const FormMgr&) = delete;

  addon::TPloverBaseEx* FormLoad(const std::string& package, const std::string& class_name) override;
  addon::TPloverBaseEx* ChartLoad(const std::string& package, const std::string& class_name) override;
  bool FormClose(addon::TPloverBaseEx* form) override;
  // Counts class names, not files: two classes from the same package make two entries.
  int LoadedCount() const override { return static_cast<int>(loaded_.size()); }

  int FormCount() const { return static_cast<int>(forms_.size()); }

 private:
  // One successful load, released once in the destructor.
  struct Loaded {
    std::string class_name;
    winport::HMODULE handle;
  };

  addon::TPloverBaseEx* application_;
  // Kept in load order, which the destructor walks backwards.
  std::vector<Loaded> loaded_;
  std::vector<addon::TPloverBaseEx*> forms_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_FORM_LOADER_H_
