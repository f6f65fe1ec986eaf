#include "testing/service/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace tradutor::test {

SilentListener::SilentListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("could not make a listening socket");
  }
  port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
  if (connection_ >= 0) ::close(connection_);
  ::close(listener_);
}

std::string SilentListener::address() const { return "127.0.0.1:" + std::to_string(port_); }

const std::string& SilentListener::heard() {
  if (connection_ < 0) {
    // The listener blocks, so only a connection already there is taken.
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) != 1) return heard_;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection_ < 0) return heard_;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(connection_, buffer, sizeof buffer);
    if (got <= 0) break;
    heard_.append(buffer, static_cast<std::size_t>(got));
  }
  return heard_;
}

}  // namespace tradutor::test
