// The sandbox's "messages" folder (internal to winport): one socket a
// sharing program, named by its slot (1 to 255), a lock file the programs
// take slots and register message names under, and the table of registered
// names ("registered").
#ifndef WINPORT_SRC_SLOT_FOLDER_H_
#define WINPORT_SRC_SLOT_FOLDER_H_

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winport/base/types.h"

namespace winport::internal {

constexpr unsigned kSlots = 255;

// The address of an entry of the folder open as `dir_fd`, reached through
// the descriptor so the sandbox's path never runs into the address's limit.
sockaddr_un AddressOf(int dir_fd, unsigned slot);
const sockaddr* AsSockaddr(const sockaddr_un& address);
std::string SlotName(unsigned slot);

enum class Peer { kLive, kAbsent, kDead };

// Connects to `slot`'s socket: the descriptor, or -1 with what was found.
int Connect(int dir_fd, unsigned slot, Peer* peer);
// Removes `slot`'s socket when, under the lock, nobody listens on it.
void RemoveIfDead(int dir_fd, unsigned slot);

// Opens the sandbox's message folder: -1 when it cannot be made, or when it
// is not a folder of this user that only this user may enter.
int OpenFolder();
// Binds a listening socket to the next free slot after the last one taken.
int TakeSlot(int dir_fd, unsigned* slot);
// The slots of the programs other than `own_slot`, in order.
std::vector<unsigned> OtherSlots(int dir_fd, unsigned own_slot);
// The name's number in the sandbox's table, added from `first_choice` on
// when the table lacks it.
std::optional<UINT> TableNumber(int dir_fd, const std::string& upper_name, std::uint32_t first_choice);

}  // namespace winport::internal

#endif  // WINPORT_SRC_SLOT_FOLDER_H_
