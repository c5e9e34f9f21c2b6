// The factories the host binds by name; the managers' methods are reached
// through their virtual tables.
#include "quotehub/quotehub.h"
#include "quotehub/form_mgr.h"
#include "quotehub/sise_hmgr.h"
#include "quotehub/sise_rmgr.h"
#include "quotehub/sise_smgr.h"

WINPORT_EXPORT quotehub::TSiseRMgr* CreateSiseRMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main,
                                                   addon::tagMAIN_CONFIG* login) {
  return winport::GuardExport("CreateSiseRMgr", static_cast<quotehub::TSiseRMgr*>(nullptr),
                              [&] { return new quotehub::TSiseRMgr(owner, main, login); });
}

WINPORT_EXPORT quotehub::TSiseHMgr* CreateSiseHMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main,
                                                   addon::tagMAIN_CONFIG* login, addon::tagMasterCode* master) {
  return winport::GuardExport("CreateSiseHMgr", static_cast<quotehub::TSiseHMgr*>(nullptr),
                              [&] { return new quotehub::TSiseHMgr(owner, main, login, master); });
}

WINPORT_EXPORT quotehub::TSiseSMgr* CreateSiseSMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main) {
  return winport::GuardExport("CreateSiseSMgr", static_cast<quotehub::TSiseSMgr*>(nullptr),
                              [&] { return new quotehub::TSiseSMgr(owner, main); });
}

WINPORT_EXPORT quotehub::TFormMgr* CreateFormMgr(addon::TPloverBaseEx* application) {
  return winport::GuardExport("CreateFormMgr", static_cast<quotehub::TFormMgr*>(nullptr),
                              [&] { return new quotehub::TFormMgr(application); });
}
