// The chart add-on's host application, standing in for the outside program
// that loads the add-on's packages.
//
// AddonHost loads Basekit and Quotehub by name, and Signgate's login form
// through the form manager, (as their host bound them at
// run time), owns the master tables and the login block, and is the main
// frame of the bus: it grants request keys, keeps the codes the screens want
// in real time, and collects what the managers ask it to send.  A workspace
// screen owns the managers; chart screens opened in it follow codes and ask
// for history.  The server's side is the caller's: it reads Outbox() and
// hands replies and real-time packets back through Deliver*.  Everything
// runs on one thread, reentrantly, as on the host's user-interface thread.
#ifndef HOSTS_ADDON_HOST_H_
#define HOSTS_ADDON_HOST_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addon/chart_packet.h"
#include "addon/login_blocks.h"
#include "addon/master_code.h"
#include "addon/plover_base.h"
#include "quotehub/chart_records.h"
#include "quotehub/form_mgr.h"
#include "quotehub/sise_hmgr.h"
#include "quotehub/sise_rmgr.h"
#include "winport/os/process.h"

namespace addon_host {

class AddonHost;

// A chart screen: follows codes, asks for history and keeps what it gets.
class ChartScreen : public addon::TPloverBaseEx {
 public:
  explicit ChartScreen(AddonHost& host) : host_(host) {}

  std::int32_t OnScreenMessage(addon::TPloverBaseEx* sender, std::int32_t code, std::int32_t p4, std::int32_t p5,
                               void* p6, void* p7) override;

  int real_updates = 0;
  std::vector<quotehub::ChartResultList> replies;
  // Closes the screen from inside its next chart reply, as a user closing it
  // while the reply is shown.
  bool close_on_reply = false;

 private:
  AddonHost& host_;
};

// What a manager asked the main frame to send.
struct OutgoingRequest {
  std::int32_t code;  // BUS_SEND_CHART, BUS_SEND_MASTER or BUS_SEND_MODIFY
  std::int32_t key;
  addon::_header_packet header{};
  std::vector<std::int32_t> acodes;  // of the chart request's bodies
};

class AddonHost : public addon::TPloverBaseEx {
 public:
  // `data_folder` is the workspace's Windows folder, ending in a separator.
  explicit AddonHost(std::string data_folder);
  ~AddonHost() override;
  AddonHost(const AddonHost&) = delete;
  AddonHost& operator=(const AddonHost&) = delete;

  // Loads the packages and creates the workspace's managers; false (and
  // why) when a package or one of its exports is missing.
  bool LoadPackages(std::string* error);

  addon::tagMasterCode& master() { return master_; }
  addon::tagMAIN_CONFIG& login() { return login_; }
  addon::tagLOGIN_FLAGS& login_flags() { return login_flags_; }
  addon::tagCONNECT_INFO& connect_info() { return connect_info_; }

  // The login form: its settings file (a Windows path) and the command line
  // it reads; ShowLogin creates it from Signgate by class name and shows it.
  // Its timer starts an automatic login from this thread's message loop.
  void SetLoginSettings(std::string ini_file, std::vector<std::string> arguments);
  addon::TPloverBaseEx* ShowLogin();
  // p4 of every BUS_LOGIN_DONE: 1 after a login, 0 when the user left.
  const std::vector<std::int32_t>& LoginOutcomes() const { return login_outcomes_; }
  addon::LoginHostData* LoginData() override { return &login_data_; }
  quotehub::TSiseHMgr& history() { return *history_; }
  quotehub::TFormMgr& forms() { return *forms_; }

  ChartScreen* OpenChart();
  void CloseChart(ChartScreen* screen);
  int OpenCharts() const { return static_cast<int>(charts_.size()); }

  // Through Basekit: the `acode` of a code, -1 when unknown.
  std::int32_t CodeToACode(const std::string& code) const;
  void FollowRealtime(ChartScreen* screen, std::int32_t acode);
  // A chart request of one body for `acode`, its header and body built by Basekit.
  void AskHistory(ChartScreen* screen, std::int32_t acode, std::int32_t caller_value);

  // The server's side.
  std::vector<OutgoingRequest> TakeOutbox();
  int DeliverHistoryReply(std::int32_t key, const std::string& header, const std::string& middles,
                          const std::string& data);
  void DeliverRealtime(std::int32_t kind, const std::string& packet);
  // Flags of every code the screens follow, as the server was told.
  const std::map<std::int32_t, std::uint8_t>& Registered() const { return registered_; }

  std::int32_t OnScreenMessage(addon::TPloverBaseEx* sender, std::int32_t code, std::int32_t p4, std::int32_t p5,
                               void* p6, void* p7) override;

 private:
  // The screen that owns the managers.
  class Workspace : public addon::TPloverBaseEx {
   public:
    std::int32_t OnScreenMessage(addon::TPloverBaseEx*, std::int32_t code, std::int32_t, std::int32_t, void* p6,
                                 void*) override;
    std::vector<std::string> status_texts;
  };

  void* Export(winport::HMODULE module, const char* name, std::string* error);

  addon::tagMAIN_CONFIG login_;
  addon::tagLOGIN_FLAGS login_flags_;
  addon::tagCONNECT_INFO connect_info_;
  addon::LoginHostData login_data_;
  std::vector<std::int32_t> login_outcomes_;
  addon::tagMasterCode master_;
  Workspace workspace_;
  winport::HMODULE basekit_ = nullptr;
  winport::HMODULE quotehub_ = nullptr;
  std::int32_t (*code_to_acode_)(const addon::tagMasterCode*, const char*) = nullptr;
  void (*set_header_)(unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) = nullptr;
  void (*set_body_)(unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) = nullptr;
  std::unique_ptr<quotehub::TSiseRMgr> realtime_;
  std::unique_ptr<quotehub::TSiseHMgr> history_;
  std::unique_ptr<quotehub::TFormMgr> forms_;
  std::vector<std::unique_ptr<ChartScreen>> charts_;
  std::int32_t last_key_ = 0;
  std::vector<OutgoingRequest> outbox_;
  std::map<std::int32_t, std::uint8_t> registered_;
};

}  // namespace addon_host

#endif  // HOSTS_ADDON_HOST_H_
