// addon-host: the chart add-on's host on its own.  It loads the packages,
// logs in from the command line through Signgate's form against the
// simulated login server, downloads a master of two stocks from a server played in-process, opens a
// chart that follows one of them, asks for its history and prints what the
// screen received, a line a step.
#include <cstdio>

#include "addon_host.h"
#include "addon/testing/master_tables.h"
#include "addon/testing/reply_bytes.h"
#include "addon_login_server.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"

using addon::testing::Int32s;
using addon::testing::MasterRecord;

int main() {
  addon_host::AddonHost host("\\addon\\data\\");
  std::string error;
  if (!host.LoadPackages(&error)) {
    std::fprintf(stderr, "addon-host: %s\n", error.c_str());
    return 1;
  }

  addon_login_sim::AddonLoginServer login_server({});
  if (!login_server.Listen()) {
    std::fprintf(stderr, "addon-host: %s\n", login_server.error().c_str());
    return 1;
  }
  const char* ini = "\\addon\\AddonHost.INI";
  winport::WritePrivateProfileString("SIGNGATE", "Port1", std::to_string(login_server.port()).c_str(), ini);
  winport::WritePrivateProfileString("SIGNGATE", "DefaultServer", "127.0.0.1", ini);
  host.SetLoginSettings(ini, {"plover"});
  host.ShowLogin();
  winport::PumpUntil([&] { return !host.LoginOutcomes().empty(); }, 10000);
  std::printf("login: %s, server date %u\n",
              !host.LoginOutcomes().empty() && host.LoginOutcomes().front() == 1 ? "accepted" : "not done",
              winport::little_endian::Load32(host.login().bytes, addon::main_config::kServerDate.offset));

  host.history().RequestMaster();
  for (const addon_host::OutgoingRequest& request : host.TakeOutbox()) {
    host.DeliverHistoryReply(request.key, addon::testing::ReplyHeader(addon::PT_MASTER_DATA, 1), Int32s({1101, 0, 0, 2, 0, 0, 0, 0}),
                             MasterRecord(addon::kStockLayout, 10005930, "005930", "SAMSUNG") +
                                 MasterRecord(addon::kStockLayout, 10000660, "000660", "HYNIX"));
  }
  std::printf("master: JMaster.Dat %llu bytes\n",
              static_cast<unsigned long long>(winport::FileSize("\\addon\\data\\JMaster.Dat").value_or(0)));

  addon_host::ChartScreen* chart = host.OpenChart();
  const std::int32_t acode = host.CodeToACode("005930");
  std::printf("chart follows 005930 (acode %d)\n", acode);
  host.FollowRealtime(chart, acode);
  host.DeliverRealtime(quotehub::RT_KIND_STOCK, Int32s({0, 0, acode, 71500}));
  host.AskHistory(chart, acode, 1);
  for (const addon_host::OutgoingRequest& request : host.TakeOutbox()) {
    host.DeliverHistoryReply(request.key, addon::testing::ReplyHeader(addon::PT_CHART_DATA, 1), Int32s({acode, 0, 0, 2, 0, 33000, 0, 0}),
                             Int32s({20260105, 71000, 72000, 70500, 71500, 1000, 0, 0, 0}) +
                                 Int32s({20260106, 71500, 73000, 71000, 72500, 1200, 0, 0, 0}));
  }
  std::printf("chart received %d real-time update(s) and %zu history record(s)\n", chart->real_updates,
              chart->replies.empty() ? 0 : chart->replies[0].at(0).size());
  return 0;
}
