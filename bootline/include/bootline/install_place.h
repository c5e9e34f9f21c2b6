// Where the launcher is installed in the sandbox.  The launcher works in this
// folder, and the updater that replaces the launcher's files finds them here.
#ifndef BOOTLINE_INSTALL_PLACE_H_
#define BOOTLINE_INSTALL_PLACE_H_

namespace bootline {

inline constexpr const char* kApplicationFolder = "C:\\Velcor\\VelcorQuillon3";

// The launcher's own files, by their installed names, that only the updater
// can replace; their new copies arrive as "_" + name.
inline constexpr const char* kUpdaterFiles[] = {"Bootline.exe", "zipdll.dll", "unzdll.dll", "kdfapi2.dll"};

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_PLACE_H_
