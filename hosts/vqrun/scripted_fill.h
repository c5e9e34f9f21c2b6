// A scripted trading session for unattended runs of the main program (the
// demo): once the automatic-order screen is open, the user agrees to its
// risk notice, sets up a group of three accounts and an automatic strategy
// and switches sending on; TradeStation then reports one fill, whose three
// orders leave in one order TR, and the reply's order numbers reach the
// order log.  Each step is printed in one line.  It runs when Terminal.ini
// [VQRUN] SCRIPTED_FILL is 1.  The user's answers (agreeing to the notice,
// confirming orders) are given only with SCRIPTED_ANSWERS=1; without it
// nobody answers, and the session shows what then happens.  SCRIPTED_MODE
// names the strategy's handling ("자동" unless given, in CP949).
#ifndef HOSTS_VQRUN_SCRIPTED_FILL_H_
#define HOSTS_VQRUN_SCRIPTED_FILL_H_

#include "terminal_host.h"

namespace vqrun {

// The accounts of the scripted group, with their saved order passwords.
struct ScriptAccount {
  const char* number;
  const char* password;
  const char* multiplier;
};
inline constexpr ScriptAccount kScriptAccounts[] = {
    {"1111111131", "pw01", "1"}, {"2222222231", "pw02", "2"}, {"3333333331", "pw03", "1"}};

bool ScriptedFillWanted();
bool ScriptedAnswersWanted();
// Runs the session in the open `host` on its thread and closes the frame;
// true when the three orders were numbered.
bool RunScriptedFill(TerminalHost& host);

}  // namespace vqrun

#endif  // HOSTS_VQRUN_SCRIPTED_FILL_H_
