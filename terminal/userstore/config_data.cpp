/*
 * Keeps one shared configuration object; a reset moves its user id and securities into a
 * default-built one, which replaces it.
 */
#include "terminal/userstore/config_data.h"

namespace terminal {

CConfigData& CConfigData::Instance() {
  static CConfigData config;
  return config;
}

void CConfigData::ResetSettings() {
  CConfigData defaults;
  defaults.user_id_ = std::move(user_id_);
  defaults.securities_ = std::move(securities_);
  *this = std::move(defaults);
}

}  // namespace terminal
