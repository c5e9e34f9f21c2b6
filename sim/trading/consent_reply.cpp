/*
 * Ignores the request and answers each one with the flag copied in.
 */
#include "consent_reply.h"

namespace sim {

ReplyHandler ConsentReplyHandler(char consent_flag) {
  return [consent_flag](const terminal::TrRequestFrame&) {
    return ScriptedReply{{{std::string(1, consent_flag)}}, "", "0000", false};
  };
}

}  // namespace sim
