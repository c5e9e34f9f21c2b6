// The factories the host binds by name; the managers' methods are reached
// through their virtual tables.
#include "quotehub/quotehub.h"
#include "form_loader.h"
#include "hmgr.h"
#include "rmgr.h"
#include "smgr.h"

// The lambda names the interface as its return type to match the typed null beside it; left to
// deduction it would return the derived class's pointer. The same holds for the factories below.
WINPORT_EXPORT quotehub::TSiseRMgr* CreateSiseRMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main,
                                                   addon::tagMAIN_CONFIG* login) {
  return winport::GuardExport("CreateSiseRMgr", static_cast<quotehub::TSiseRMgr*>(nullptr),
                              [&]() -> quotehub::TSiseRMgr* { return new quotehub::SiseRMgr(owner, main, login); });
}

// The master reply fills the host's tables behind `master`, so they have to stay in place while
// replies can arrive.
WINPORT_EXPORT quotehub::TSiseHMgr* CreateSiseHMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main,
                                                   addon::tagMAIN_CONFIG* login, addon::tagMasterCode* master) {
  return winport::GuardExport("CreateSiseHMgr", static_cast<quotehub::TSiseHMgr*>(nullptr),
                              [&]() -> quotehub::TSiseHMgr* { return new quotehub::SiseHMgr(owner, main, login, master); });
}

// A null `main` is accepted here, but requests then stay queued, since the main frame is what
// grants their keys.
WINPORT_EXPORT quotehub::TSiseSMgr* CreateSiseSMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main) {
  return winport::GuardExport("CreateSiseSMgr", static_cast<quotehub::TSiseSMgr*>(nullptr),
                              [&]() -> quotehub::TSiseSMgr* { return new quotehub::SiseSMgr(owner, main); });
}

// Takes the application in place of the owner and main pair.
WINPORT_EXPORT quotehub::TFormMgr* CreateFormMgr(addon::TPloverBaseEx* application) {
  return winport::GuardExport("CreateFormMgr", static_cast<quotehub::TFormMgr*>(nullptr),
                              [&]() -> quotehub::TFormMgr* { return new quotehub::FormMgr(application); });
}
