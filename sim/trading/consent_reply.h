// The simulated server's answer to the risk-notice consent TR "PIIO3724":
// one row whose first field is the consent flag the server was given ('1'
// agreed, anything else not).  Safe to call from any thread.
#ifndef SIM_TRADING_CONSENT_REPLY_H_
#define SIM_TRADING_CONSENT_REPLY_H_

#include "trading_server.h"

namespace sim {

inline constexpr const char* kConsentTrCode = "PIIO3724";

ReplyHandler ConsentReplyHandler(char consent_flag);

}  // namespace sim

#endif  // SIM_TRADING_CONSENT_REPLY_H_
