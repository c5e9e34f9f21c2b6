#include "sim/broadcast/broadcast_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace broadcast_sim {

BroadcastServer::BroadcastServer(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return;
  }
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) {
    close(fd);
    return;
  }
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

BroadcastServer::~BroadcastServer() {
  if (accept_thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(stop_fd_, &one, sizeof one);
    accept_thread_.join();
  }
  CloseClients();
  if (listen_fd_ >= 0) close(listen_fd_);
  if (stop_fd_ >= 0) close(stop_fd_);
}

void BroadcastServer::AcceptLoop() {
  for (;;) {
    // Listeners never send, so a connection that turns readable has ended.
    std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const int client : clients_) fds.push_back(pollfd{client, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents != 0) DropIfEnded(fds[i].fd);
    }
    if (fds[0].revents == 0) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      clients_.push_back(client);
      ++accepted_;
    }
    clients_changed_.notify_all();
  }
}

void BroadcastServer::DropIfEnded(int client) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Another thread may have closed it meanwhile.
  const auto it = std::ranges::find(clients_, client);
  if (it == clients_.end()) return;
  char byte;
  const ssize_t n = recv(client, &byte, 1, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  close(client);
  clients_.erase(it);
  clients_changed_.notify_all();
}

std::size_t BroadcastServer::accepted_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

std::size_t BroadcastServer::client_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.size();
}

bool BroadcastServer::WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return clients_changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
}

bool BroadcastServer::WaitForClients(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return clients_changed_.wait_for(lock, timeout, [&] { return clients_.size() >= count; });
}

bool BroadcastServer::WaitForNoClients(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return clients_changed_.wait_for(lock, timeout, [&] { return clients_.empty(); });
}

std::size_t BroadcastServer::Send(std::span<const std::uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t took = 0;
  std::erase_if(clients_, [&](int client) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        shutdown(client, SHUT_RDWR);
        close(client);
        return true;
      }
      sent += static_cast<std::size_t>(n);
    }
    ++took;
    return false;
  });
  return took;
}

void BroadcastServer::CloseClients() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const int client : clients_) {
    // The accept thread may be polling the socket, which keeps it open past
    // close(); shutdown ends the connection at once.
    shutdown(client, SHUT_RDWR);
    close(client);
  }
  clients_.clear();
}

void BroadcastServer::EndStreams() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The accept thread drops each connection once its listener has closed too.
  for (const int client : clients_) shutdown(client, SHUT_WR);
}

}  // namespace broadcast_sim
