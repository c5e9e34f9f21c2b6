/*
 * Builds request texts and sends them synchronously to the communication window. CodeBatch
 * collects padded codes and passes them to SendCodeRequest when a limit is reached or Finish is
 * called, while refresh requests go straight out.
 */
#include "request_sender.h"

#include "pulo/pulo.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace pulo {

std::string FormatCodeRequest(char kind, std::string_view packet, int count, std::string_view code_list) {
  std::string text(1, kind);
  // Kind 'A', packet "AB" and count 2 give "AAB 002", followed by the code list.
  text.append(winport::PadRight(packet, 3)).append(winport::ZeroFill(count, 3)).append(code_list);
  return text;
}

// Tested again for each request, because the window may be destroyed after its handle was stored.
bool RequestSender::CanSend() const { return comm_window_ != 0 && winport::IsWindow(comm_window_); }

void RequestSender::Send(const std::string& text) {
  // The text is built whole, however long, and travels zero-terminated.
  winport::SendMessage(comm_window_, UM_RT_REQUEST, text.size(), reinterpret_cast<winport::LPARAM>(text.c_str()));
}

void RequestSender::SendCodeRequest(char kind, std::string_view packet, int count, std::string_view code_list) {
  if (!CanSend()) return;
  const std::string text = FormatCodeRequest(kind, packet, count, code_list);
  if (flags_.registration) {
    const std::string p(packet), list(code_list);
    WriteLog(winport::cp949(kind == kAddRequest ? u8"등록" : u8"삭제"),
             winport::Format("PacketName: %s\tCount: %d\tCodeList: %s\tReal: %s", p.c_str(), count, list.c_str(),
                             text.c_str()));
  }
  Send(text);
}

void RequestSender::SendRefresh(std::string_view refresh_list) {
  if (!CanSend()) return;
  std::string text(1, kRefreshRequest);
  text.append(refresh_list);
  Send(text);
}

void CodeBatch::Add(std::string_view code, int key_length) {
  if (key_length >= static_cast<int>(code.size())) {
    list_.append(winport::PadRight(code, static_cast<std::size_t>(key_length)));
    ++count_;
  }
  running_length_ += key_length;
  // With a key length of 8, the 500th code reaches 4000 bytes and triggers a send. The 999 limit
  // keeps the count within its three digits.
  if (running_length_ >= kBatchBytes || count_ >= kBatchCodes) Flush();
}

// The caller must call this after the last Add; there is no destructor that sends the remainder.
void CodeBatch::Finish() {
  if (count_ > 0) Flush();
}

void CodeBatch::Flush() {
  sender_.SendCodeRequest(kind_, packet_, count_, list_);
  list_.clear();
  count_ = 0;
  running_length_ = 0;
}

}  // namespace pulo
