// Master tables for tests: records of each kind built from an `acode`, a code
// and a (CP949) name at the kind's offsets, held in a tagMasterCode.
#ifndef ADDON_TESTING_MASTER_TABLES_H_
#define ADDON_TESTING_MASTER_TABLES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addon/master_code.h"

namespace addon::testing {

// One record of `layout`'s size with the three fields written.  A name as
// wide as its field (or wider, cut) has no zero inside the record.
std::string MasterRecord(const MasterLayout& layout, std::int32_t acode, std::string_view code, std::string_view name);

class MasterTables {
 public:
  MasterTables() = default;
  MasterTables(const MasterTables&) = delete;
  MasterTables& operator=(const MasterTables&) = delete;

  void Add(const MasterLayout& layout, std::int32_t acode, std::string_view code, std::string_view name);
  tagMasterCode* master() { return &master_; }
  tagMAIN_CONFIG& login() { return login_; }

 private:
  MasterArray& ArrayOf(const MasterLayout& layout);
  std::vector<unsigned char>& StoreOf(const MasterLayout& layout);

  std::vector<unsigned char> stock_, stock_list_, index_, futures_, options_, overseas_;
  tagMAIN_CONFIG login_;
  tagMasterCode master_ = WithLogin(&login_);

  static tagMasterCode WithLogin(tagMAIN_CONFIG* login) {
    tagMasterCode master;
    master.main_config = login;
    return master;
  }
};

}  // namespace addon::testing

#endif  // ADDON_TESTING_MASTER_TABLES_H_
