// The link calls' access to this thread's outermost LinkSnapshot, and the
// reads it stands in for.
#ifndef TERMINAL_LINKBOARD_LINK_SNAPSHOT_H_
#define TERMINAL_LINKBOARD_LINK_SNAPSHOT_H_

#include <string>
#include <string_view>
#include <vector>

#include "terminal/linkboard/linkboard.h"
#include "winport/os/ini.h"

namespace terminal {

// This thread's outermost snapshot; null when none lives.
const LinkSnapshot* CurrentLinkSnapshot();

// The files as the link calls read them without a snapshot.
std::vector<LinkAccount> ReadLinkAccounts();
std::vector<LinkAccount> ParseLinkAccounts(std::string_view bytes);
std::string LinkAccountsFile();
std::string LinkTagFile();

}  // namespace terminal

#endif  // TERMINAL_LINKBOARD_LINK_SNAPSHOT_H_
