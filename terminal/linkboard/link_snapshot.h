// What this thread's outermost LinkSnapshot read, for the link calls to
// answer from; null when none lives.
#ifndef TERMINAL_LINKBOARD_LINK_SNAPSHOT_H_
#define TERMINAL_LINKBOARD_LINK_SNAPSHOT_H_

#include <vector>

#include "terminal/linkboard/linkboard.h"
#include "winport/ini.h"

namespace terminal {

const std::vector<LinkAccount>* SnapshotAccounts();
const winport::ProfileSnapshot* SnapshotTags();

// The files' contents as the link calls read them without a snapshot.
std::vector<LinkAccount> ReadLinkAccounts();
std::string LinkTagFile();

}  // namespace terminal

#endif  // TERMINAL_LINKBOARD_LINK_SNAPSHOT_H_
