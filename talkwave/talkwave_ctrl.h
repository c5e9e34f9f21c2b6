// TalkwaveCtrl, the voice-broadcast control: its automation surface and
// its status machine.
//
// The object answers the dual interface ITalkwaveCtrl (connect, disconnect,
// CloseConnect and seven properties), persistence through a property bag,
// object safety, error-info support and the cut-down embedding interfaces.
// In place in a host window it shows the status button and runs the status
// machine: off air, paused, connected, on air, driven by the messages of
// the stream client's network thread and by three timers (silence 2000 ms,
// reconnect 5000 ms or 1000 ms after a lost connection, alive check every
// 2000 ms).
//
// Only the first control of a process plays sound and connects by itself;
// the others stay off air.  The object, its window, its timers and every
// call run on the host's thread; the network thread reaches it only through
// the window messages of radio_messages.h.  It is reference counted and may
// be aggregated; the host activates it with IOleObject::DoVerb and ends it
// with IOleObject::Close before its last Release.
#ifndef TALKWAVE_TALKWAVE_CTRL_H_
#define TALKWAVE_TALKWAVE_CTRL_H_

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "board_dialog.h"
#include "pcm_chunk_queue.h"
#include "radio_stream_client.h"
#include "status_button.h"
#include "wave_out_player.h"
#include "winport/com/automation.h"
#include "winport/ui/window.h"

namespace talkwave {

using USHORT = std::uint16_t;

// The typed face of the dual interface; IDispatch reaches the same members
// by dispatch id.  Text is UTF-8 here and held by the control in the
// system's code page.
class ITalkwaveCtrl : public winport::IDispatch {
 public:
  // S_OK when connected, S_FALSE when not.
  virtual winport::HRESULT connect(std::string_view host, USHORT port) = 0;
  virtual winport::HRESULT disconnect() = 0;
  virtual winport::HRESULT CloseConnect() = 0;
  virtual winport::HRESULT get_serverPort(USHORT* value) = 0;
  virtual winport::HRESULT put_serverPort(USHORT value) = 0;
  virtual winport::HRESULT get_serverHost(std::string* value) = 0;
  virtual winport::HRESULT put_serverHost(std::string_view value) = 0;
  virtual winport::HRESULT get_connecttime(USHORT* value) = 0;
  virtual winport::HRESULT put_connecttime(USHORT value) = 0;
  virtual winport::HRESULT get_sourcedata(USHORT* value) = 0;
  virtual winport::HRESULT put_sourcedata(USHORT value) = 0;
  virtual winport::HRESULT get_connecttoserver(USHORT* value) = 0;
  virtual winport::HRESULT put_connecttoserver(USHORT value) = 0;
  virtual winport::HRESULT get_popupw(USHORT* value) = 0;
  virtual winport::HRESULT put_popupw(USHORT value) = 0;
  virtual winport::HRESULT get_popuph(USHORT* value) = 0;
  virtual winport::HRESULT put_popuph(USHORT value) = 0;

 protected:
  ~ITalkwaveCtrl() = default;
};

enum RadioState {
  STATE_OFF_AIR = 0,
  STATE_PAUSED = 1,
  STATE_CONNECTED = 2,
  STATE_ON_AIR = 3,
};

inline constexpr std::uintptr_t TIMER_SILENCE = 1280;
inline constexpr std::uintptr_t TIMER_RECONNECT = 1282;
inline constexpr std::uintptr_t TIMER_ALIVE = 1285;

class TalkwaveCtrl final : public winport::Window,
                           public ITalkwaveCtrl,
                           public winport::IPersistPropertyBag,
                           public winport::IObjectSafety,
                           public winport::ISupportErrorInfo,
                           public winport::IOleObject,
                           public winport::IOleWindow {
 public:
  // A new object with no references yet; `outer` aggregates it.
  explicit TalkwaveCtrl(winport::IUnknown* outer = nullptr);
  ~TalkwaveCtrl() override;

  // The object's own IUnknown: the identity, and what an aggregating outer
  // object holds.
  winport::IUnknown* inner_unknown() { return &inner_; }

  // IUnknown (the outer object's when aggregated).
  winport::HRESULT QueryInterface(const winport::IID& iid, void** object) override;
  winport::ULONG AddRef() override;
  winport::ULONG Release() override;

  // IDispatch.
  winport::HRESULT GetIDsOfNames(std::string_view name, winport::DISPID* dispid) override;
  winport::HRESULT Invoke(winport::DISPID dispid, winport::WORD flags, std::span<const winport::Variant> args,
                          winport::Variant* result) override;

  // ITalkwaveCtrl.
  winport::HRESULT connect(std::string_view host, USHORT port) override;
  winport::HRESULT disconnect() override;
  winport::HRESULT CloseConnect() override;
  winport::HRESULT get_serverPort(USHORT* value) override;
  winport::HRESULT put_serverPort(USHORT value) override;
  winport::HRESULT get_serverHost(std::string* value) override;
  winport::HRESULT put_serverHost(std::string_view value) override;
  winport::HRESULT get_connecttime(USHORT* value) override;
  winport::HRESULT put_connecttime(USHORT value) override;
  winport::HRESULT get_sourcedata(USHORT* value) override;
  winport::HRESULT put_sourcedata(USHORT value) override;
  winport::HRESULT get_connecttoserver(USHORT* value) override;
  winport::HRESULT put_connecttoserver(USHORT value) override;
  winport::HRESULT get_popupw(USHORT* value) override;
  winport::HRESULT put_popupw(USHORT value) override;
  winport::HRESULT get_popuph(USHORT* value) override;
  winport::HRESULT put_popuph(USHORT value) override;

  // IPersistPropertyBag.
  winport::HRESULT InitNew() override;
  winport::HRESULT Load(winport::IPropertyBag* bag) override;
  winport::HRESULT Save(winport::IPropertyBag* bag, winport::BOOL clear_dirty, winport::BOOL save_all) override;

  // IObjectSafety.
  winport::HRESULT GetInterfaceSafetyOptions(const winport::IID& iid, winport::DWORD* supported,
                                             winport::DWORD* enabled) override;
  winport::HRESULT SetInterfaceSafetyOptions(const winport::IID& iid, winport::DWORD mask,
                                             winport::DWORD enabled) override;

  // ISupportErrorInfo.
  winport::HRESULT InterfaceSupportsErrorInfo(const winport::IID& iid) override;

  // IOleObject and IOleWindow.
  winport::HRESULT DoVerb(winport::LONG verb, winport::HWND parent, const winport::RECT& position) override;
  winport::HRESULT Close(winport::DWORD save_option) override;
  winport::HRESULT SetExtent(winport::DWORD aspect, const winport::SIZE& size) override;
  winport::HRESULT GetExtent(winport::DWORD aspect, winport::SIZE* size) override;
  winport::HRESULT GetWindow(winport::HWND* window) override;

  // What the status button shows, for the host and tests.
  RadioState state() const { return state_; }
  // Voice blocks and heartbeats heard since the last alive check.
  int alive_count() const { return alive_; }
  const StatusButton& status_button() const { return status_button_; }
  bool has_player() const { return player_ != nullptr; }
  bool board_shown() const { return board_shown_; }
  const BoardDialog& board() const { return board_; }
  bool is_first_instance() const { return first_instance_; }

  // Objects alive in the process (DllCanUnloadNow).
  static long LiveObjects();

 private:
  // The non-delegating IUnknown.
  class InnerUnknown final : public winport::IUnknown {
   public:
    explicit InnerUnknown(TalkwaveCtrl& owner) : owner_(owner) {}
    winport::HRESULT QueryInterface(const winport::IID& iid, void** object) override;
    winport::ULONG AddRef() override;
    winport::ULONG Release() override;

   private:
    TalkwaveCtrl& owner_;
  };

  winport::HRESULT InvokeMember(winport::DISPID dispid, winport::WORD flags, std::span<const winport::Variant> args,
                                winport::Variant* result);
  // The interface the object answers for `iid` (IUnknown aside), or null.
  winport::IUnknown* InterfaceFor(const winport::IID& iid);

  // The status machine (control_window.cpp).
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnCreate();
  void OnDestroy();
  void OnTimer(std::uintptr_t id);
  void OnStatusButton();
  bool OnStreamMessage(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam);
  void ShowError(winport::WPARAM wParam, winport::LPARAM lParam);
  bool ConnectToServer();
  void Reconnect();
  void CheckAlive();
  void SetState(RadioState state);
  void ArmReconnect(winport::UINT delay_ms);

  InnerUnknown inner_{*this};
  winport::IUnknown* const controlling_;
  std::atomic<winport::ULONG> references_{0};
  winport::DWORD safety_options_ = 0;
  winport::SIZE extent_;

  // Properties.
  USHORT server_port_ = 24531;
  std::string server_host_;  // the system's code page
  USHORT connecttime_ = 0;
  USHORT sourcedata_ = 0;
  USHORT connecttoserver_ = 1;
  USHORT popupw_ = 680;
  USHORT popuph_ = 470;

  StatusButton status_button_;
  BoardDialog board_;
  std::unique_ptr<PcmChunkQueue> queue_;
  std::unique_ptr<WaveOutPlayer> player_;  // the first instance's, when the device opened
  RadioStreamClient client_;
  RadioState state_ = STATE_OFF_AIR;
  int alive_ = 0;
  bool first_instance_ = false;
  bool reconnect_pending_ = false;
  bool board_shown_ = false;
};

}  // namespace talkwave

#endif  // TALKWAVE_TALKWAVE_CTRL_H_
