/*
 * Routes requests and answers between chart screens and the managers created by the loaded
 * packages, as calls that nest on one thread. A screen's request goes to a manager, which calls
 * back into AddonHost::OnScreenMessage for a key and to have its packet queued. TakeOutbox gives
 * that queue to the caller, whose answers go through the Deliver methods to the manager and from
 * there to the screen. LoadPackages has to succeed first, because the managers and the Basekit
 * function pointers are null until then.
 */
#include "addon_host.h"

#include <algorithm>
#include <utility>

#include "quotehub/quotehub.h"
#include "winport/base/bytes.h"
#include "winport/base/text.h"

namespace addon_host {

std::int32_t ChartScreen::OnScreenMessage(addon::TPloverBaseEx*, std::int32_t code, std::int32_t, std::int32_t,
                                          void* p6, void*) {
  switch (code) {
    case addon::BUS_REAL_STOCK:
    case addon::BUS_REAL_INDEX:
    case addon::BUS_REAL_US: ++real_updates; break;
    case addon::BUS_CHART_REPLY:
      // The lists are the manager's: kept as a copy.
      replies.push_back(*static_cast<quotehub::ChartResultList*>(p6));
      // CloseChart destroys this object by erasing its owner from charts_, so the reply is stored
      // first and the path out of here touches no member.
      if (close_on_reply) host_.CloseChart(this);  // this screen is gone from here on
      break;
    default: break;
  }
  return 0;
}

std::int32_t AddonHost::Workspace::OnScreenMessage(addon::TPloverBaseEx*, std::int32_t code, std::int32_t,
                                                   std::int32_t, void* p6, void*) {
  // The text is copied into a string, so the sender's buffer need not outlive the call; a null
  // text adds nothing.
  if (code == addon::BUS_STATUS_TEXT && p6 != nullptr) status_texts.emplace_back(static_cast<const char*>(p6));
  return 0;
}

// The blocks are wired together by address: master_ and login_data_ both point at the one login_.
// These pointers stay right because the host can't be copied.
AddonHost::AddonHost(std::string data_folder) {
  workspace_.data_folder = std::move(data_folder);
  master_.main_config = &login_;
  login_data_.main_config = &login_;
  login_data_.login_flags = &login_flags_;
  login_data_.connect_info = &connect_info_;
}

void AddonHost::SetLoginSettings(std::string ini_file, std::vector<std::string> arguments) {
  login_data_.ini_file = std::move(ini_file);
  login_data_.arguments = std::move(arguments);
}

addon::TPloverBaseEx* AddonHost::ShowLogin() {
  addon::TPloverBaseEx* form = forms_->FormLoad("signgate.dll", "TLogin");
  form->Show();
  return form;
}

AddonHost::~AddonHost() {
  // Everything made by the packages goes before the packages.
  charts_.clear();
  forms_.reset();
  history_.reset();
  realtime_.reset();
  // The managers came out of this library, so they are destroyed while its code is still mapped. A
  // handle is null here when LoadPackages failed or never ran.
  if (quotehub_ != nullptr) winport::FreeLibrary(quotehub_);
  if (basekit_ != nullptr) winport::FreeLibrary(basekit_);
}

void* AddonHost::Export(winport::HMODULE module, const char* name, std::string* error) {
  void* function = winport::GetProcAddress(module, name);
  // Only an empty error is filled, so after several failed look-ups it still names the first.
  if (function == nullptr && error != nullptr && error->empty()) *error = winport::LastLoadError();
  return function;
}

bool AddonHost::LoadPackages(std::string* error) {
  basekit_ = winport::LoadLibrary("basekit.dll");
  quotehub_ = winport::LoadLibrary("quotehub.dll");
  if (basekit_ == nullptr || quotehub_ == nullptr) {
    if (error != nullptr) *error = winport::LastLoadError();
    return false;
  }
  code_to_acode_ = reinterpret_cast<decltype(code_to_acode_)>(Export(basekit_, "CodeToACode", error));
  set_header_ = reinterpret_cast<decltype(set_header_)>(Export(basekit_, "SetChartHeaderPacket", error));
  set_body_ = reinterpret_cast<decltype(set_body_)>(Export(basekit_, "SetChartBodyData", error));
  // CreateSiseRMgr appears only inside decltype, which takes its signature without calling it or
  // needing it at link time.
  const auto create_realtime = reinterpret_cast<decltype(&CreateSiseRMgr)>(Export(quotehub_, "CreateSiseRMgr", error));
  const auto create_history = reinterpret_cast<decltype(&CreateSiseHMgr)>(Export(quotehub_, "CreateSiseHMgr", error));
  const auto create_forms = reinterpret_cast<decltype(&CreateFormMgr)>(Export(quotehub_, "CreateFormMgr", error));
  if (code_to_acode_ == nullptr || set_header_ == nullptr || set_body_ == nullptr || create_realtime == nullptr ||
      create_history == nullptr || create_forms == nullptr) {
    return false;
  }
  // The managers keep working with the host's own members, passed by address; the host itself goes
  // in as the frame that receives their bus messages.
  realtime_.reset(create_realtime(&workspace_, this, &login_));
  history_.reset(create_history(&workspace_, this, &login_, &master_));
  forms_.reset(create_forms(this));
  return realtime_ != nullptr && history_ != nullptr && forms_ != nullptr;
}

ChartScreen* AddonHost::OpenChart() {
  // Each screen is held by its own unique_ptr, so the returned pointer survives growth of charts_
  // and ends with CloseChart or the host.
  charts_.push_back(std::make_unique<ChartScreen>(*this));
  return charts_.back().get();
}

void AddonHost::CloseChart(ChartScreen* screen) {
  // Both managers drop the screen while it still exists; erasing it first would leave them a
  // dangling pointer. Dropping it can also bring a BUS_REAL_CHANGE that updates registered_.
  realtime_->SiseDelete(screen);
  history_->SiseDelete(screen);
  std::erase_if(charts_, [screen](const std::unique_ptr<ChartScreen>& chart) { return chart.get() == screen; });
}

std::int32_t AddonHost::CodeToACode(const std::string& code) const { return code_to_acode_(&master_, code.c_str()); }

void AddonHost::FollowRealtime(ChartScreen* screen, std::int32_t acode) { realtime_->SiseRequest(screen, acode, 1); }

void AddonHost::AskHistory(ChartScreen* screen, std::int32_t acode, std::int32_t caller_value) {
  addon::_header_packet header{};
  set_header_(header.data(), 1, 0, 0, 0);
  addon::_candle_request_body_data body{};
  set_body_(body.data(), 0, acode, 0, 0, 0, 0);
  quotehub::CandleBodyList bodies;
  bodies.Add(body);
  history_->RequestData(screen, caller_value, header, &bodies);
}

// The exchange leaves outbox_ empty, so each request is handed out once, and requests made while
// the caller works through the list collect in a new one.
std::vector<OutgoingRequest> AddonHost::TakeOutbox() { return std::exchange(outbox_, {}); }

int AddonHost::DeliverHistoryReply(std::int32_t key, const std::string& header, const std::string& middles,
                                   const std::string& data) {
  return history_->SiseUpdate(key, header, middles, data);
}

void AddonHost::DeliverRealtime(std::int32_t kind, const std::string& packet) {
  realtime_->SiseUpdate(kind, false, packet);
}

std::int32_t AddonHost::OnScreenMessage(addon::TPloverBaseEx*, std::int32_t code, std::int32_t p4, std::int32_t p5,
                                        void* p6, void* p7) {
  switch (code) {
    // Keys count up from 1, so no two requests of this host share one and a reply can be matched
    // by its key.
    case addon::BUS_HISTORY_GET_KEY: return ++last_key_;
    case addon::BUS_HISTORY_KEY:
      // Every key may be sent at once, from inside the manager's call.
      history_->SiseRequest(p5);
      break;
    case addon::BUS_SEND_CHART: {
      OutgoingRequest request{code, p5, {}, {}};
      std::copy_n(static_cast<const unsigned char*>(p6), addon::kHeaderPacketSize, request.header.begin());
      for (const addon::_candle_request_body_data& body : *static_cast<quotehub::CandleBodyList*>(p7)) {
        // Keeps one acode for each body, in list order, copied out because the list belongs to the
        // manager.
        request.acodes.push_back(
            static_cast<std::int32_t>(winport::little_endian::Load32(body, addon::kBodyAcodeOffset)));
      }
      outbox_.push_back(request);
      break;
    }
    case addon::BUS_LOGIN_DONE: login_outcomes_.push_back(p4); break;
    case addon::BUS_SEND_MASTER:
    case addon::BUS_SEND_MODIFY: outbox_.push_back({code, p5, {}, {}}); break;
    case addon::BUS_REAL_CHANGE:
      for (const quotehub::tagSISE_REQ_INFO& change : *static_cast<quotehub::SiseChangeList*>(p6)) {
        // A code not seen before starts with flags 0. For example, registering 1 and then 2 gives
        // 3, unregistering 1 leaves 2, and unregistering 2 gives 0, which erases the entry, so
        // registered_ holds only codes still wanted.
        std::uint8_t& flags = registered_[change.acode];
        flags = change.operation == quotehub::SISE_UNREGISTER ? static_cast<std::uint8_t>(flags & ~change.flags)
                                                              : static_cast<std::uint8_t>(flags | change.flags);
        if (flags == 0) registered_.erase(change.acode);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace addon_host
