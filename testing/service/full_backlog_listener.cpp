#include "testing/service/full_backlog_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tradutor::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

FullBacklogListener::FullBacklogListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 0) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("could not make a listening socket");
  }
  port_ = ntohs(address.sin_port);
  // A queue of length 0 still holds one connection; a few more make sure.
  for (int i = 0; i < 4; ++i) {
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (filler < 0) continue;
    const sockaddr_in target = loopback(port_);
    // Non-blocking: it only has to take a place in the queue, whatever it returns.
    (void)::connect(filler, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    fillers_.push_back(filler);
  }
}

FullBacklogListener::~FullBacklogListener() {
  for (const int filler : fillers_) ::close(filler);
  ::close(listener_);
}

std::string FullBacklogListener::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace tradutor::test
