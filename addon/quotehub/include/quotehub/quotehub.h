// Quotehub's exports: the host creates its managers through these and then
// calls their virtual methods (quotehub/sise_*.h, quotehub/form_mgr.h) and
// deletes them with their owner screen.  Null when one cannot be made.
#ifndef QUOTEHUB_QUOTEHUB_H_
#define QUOTEHUB_QUOTEHUB_H_

#include "addon/master_code.h"
#include "addon/plover_base.h"
#include "winport/base/export.h"

namespace quotehub {
class TSiseRMgr;
class TSiseHMgr;
class TSiseSMgr;
class TFormMgr;
}  // namespace quotehub

WINPORT_EXPORT quotehub::TSiseRMgr* CreateSiseRMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main,
                                                   addon::tagMAIN_CONFIG* login);
WINPORT_EXPORT quotehub::TSiseHMgr* CreateSiseHMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main,
                                                   addon::tagMAIN_CONFIG* login, addon::tagMasterCode* master);
WINPORT_EXPORT quotehub::TSiseSMgr* CreateSiseSMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main);

WINPORT_EXPORT quotehub::TFormMgr* CreateFormMgr(addon::TPloverBaseEx* application);

#endif  // QUOTEHUB_QUOTEHUB_H_
