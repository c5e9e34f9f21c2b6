// The control's COM identity: type library, class and interface ids,
// ProgIDs, the members of ITalkwaveCtrl with their dispatch ids, and the
// properties it persists.  Constant data; safe from any thread.
#ifndef TALKWAVE_TALKWAVE_IDENTITY_H_
#define TALKWAVE_TALKWAVE_IDENTITY_H_

#include <array>
#include <string_view>

#include "winport/com/automation.h"

namespace talkwave {

// TALKWAVELib, version 1.0.
inline constexpr winport::GUID LIBID_TALKWAVELib = {
    0xA4660020, 0x8241, 0x4D55, {0xB5, 0xEA, 0x0A, 0x4D, 0x3E, 0xE0, 0xB6, 0x9C}};
// A host passes this id to DllGetClassObject to reach the class factory. Hosts that have stored it
// find the control by it, so a changed value is a different class to them.
inline constexpr winport::GUID CLSID_TalkwaveCtrl = {
    0x875405D9, 0x2716, 0x4FF1, {0x87, 0xDE, 0x00, 0x31, 0x90, 0xA0, 0x8D, 0xFE}};
inline constexpr winport::GUID IID_ITalkwaveCtrl = {
    0x9FBC3D02, 0x209B, 0x4D52, {0x96, 0x16, 0x6F, 0x04, 0xC5, 0x59, 0x2A, 0x3F}};
// A second id under which the dual interface is also answered.
inline constexpr winport::GUID IID_ITalkwaveCtrlAlias = {
    0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

inline constexpr std::string_view kTypeLibHelp = "TalkwaveCtrl 1.0 Type Library";
inline constexpr std::string_view kCoclassName = "TalkwaveCtrl";
inline constexpr std::string_view kCoclassHelp = "Talkwave Radio Class";
// The trailing 1 is the version; the ProgID below leaves it out, so that a script can name the
// control without tying itself to one version.
inline constexpr std::string_view kProgId = "Talkwave.TalkwaveCtrl.1";
inline constexpr std::string_view kVersionIndependentProgId = "Talkwave.TalkwaveCtrl";
inline constexpr std::string_view kClassDescription = "TalkwaveCtrl Class";

// Dispatch ids of ITalkwaveCtrl.
inline constexpr winport::DISPID DISPID_CONNECT = 1;
// The method closes the client and shows the paused state. Unlike CloseConnect, it does not itself
// stop the timers or the player, nor wait.
inline constexpr winport::DISPID DISPID_DISCONNECT = 2;
inline constexpr winport::DISPID DISPID_SERVERPORT = 3;
inline constexpr winport::DISPID DISPID_SERVERHOST = 4;
inline constexpr winport::DISPID DISPID_CLOSECONNECT = 5;
inline constexpr winport::DISPID DISPID_CONNECTTIME = 6;
inline constexpr winport::DISPID DISPID_SOURCEDATA = 7;
// When the value is 0 as the window is created, the control starts paused; otherwise OnCreate
// tries to connect.
inline constexpr winport::DISPID DISPID_CONNECTTOSERVER = 8;
// OnCreate joins popupw and popuph with MAKELONG, which keeps the low 16 bits of each, and creates
// the board with the result.
inline constexpr winport::DISPID DISPID_POPUPW = 9;
inline constexpr winport::DISPID DISPID_POPUPH = 10;

using winport::MemberKind;
// The number after the kind is the parameter count: connect takes a host and a port, hence 2. The
// array size has to follow the entries: an entry too many does not compile, one too few leaves a
// default entry at the end.
inline constexpr std::array<winport::MemberInfo, 10> kTalkwaveMembers = {{
    {DISPID_CONNECT, "connect", MemberKind::kMethod, 2, "method connect"},
    {DISPID_DISCONNECT, "disconnect", MemberKind::kMethod, 0, "method disconnect"},
    {DISPID_SERVERPORT, "serverPort", MemberKind::kProperty, 0, "property serverPort"},
    {DISPID_SERVERHOST, "serverHost", MemberKind::kProperty, 0, "property serverHost"},
    {DISPID_CLOSECONNECT, "CloseConnect", MemberKind::kMethod, 0, "method CloseConnect"},
    {DISPID_CONNECTTIME, "connecttime", MemberKind::kProperty, 0, "property connecttime"},
    {DISPID_SOURCEDATA, "sourcedata", MemberKind::kProperty, 0, "property sourcedata"},
    {DISPID_CONNECTTOSERVER, "connecttoserver", MemberKind::kProperty, 0, "property connecttoserver"},
    {DISPID_POPUPW, "popupw", MemberKind::kProperty, 0, "property popupw"},
    {DISPID_POPUPH, "popuph", MemberKind::kProperty, 0, "property popuph"},
}};

inline constexpr winport::InterfaceInfo kTalkwaveInterface = {
    IID_ITalkwaveCtrl, "ITalkwaveCtrl", "ITalkwaveCtrl Interface", kTalkwaveMembers};

// The extent comes first in the bag ("_cx", "_cy"), then these.
inline constexpr std::string_view kExtentWidthName = "_cx";
inline constexpr std::string_view kExtentHeightName = "_cy";
// Pairs the name a value is saved under with the dispatch id of a property in kTalkwaveMembers.
// After a renaming, values saved under the old name no longer match.
inline constexpr std::array<winport::PersistedProperty, 7> kPersistedProperties = {{
    {"serverPort", DISPID_SERVERPORT},
    {"serverHost", DISPID_SERVERHOST},
    {"connecttime", DISPID_CONNECTTIME},
    {"sourcedata", DISPID_SOURCEDATA},
    {"connecttoserver", DISPID_CONNECTTOSERVER},
    {"popupw", DISPID_POPUPW},
    {"popuph", DISPID_POPUPH},
}};

}  // namespace talkwave

#endif  // TALKWAVE_TALKWAVE_IDENTITY_H_
