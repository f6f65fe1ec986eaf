#include "testing/service/silent_listener.h"

#include <cstddef>
#include <stdexcept>

namespace tradutor::test {

SilentListener::SilentListener() : listener_(sockets::listen_on_loopback(port_, 8)) {
  if (listener_ == sockets::kNoSocket)
    throw std::runtime_error("could not make a listening socket");
}

SilentListener::~SilentListener() {
  if (connection_ != sockets::kNoSocket) sockets::close_socket(connection_);
  sockets::close_socket(listener_);
}

std::string SilentListener::address() const { return "127.0.0.1:" + std::to_string(port_); }

const std::string& SilentListener::heard() {
  if (connection_ == sockets::kNoSocket) {
    // Only a connection already there is taken, and only what it has sent
    // already is read.
    if (!sockets::readable({listener_}, 0)[0]) return heard_;
    connection_ = sockets::accept_from(listener_);
    if (connection_ == sockets::kNoSocket) return heard_;
  }
  char buffer[4096];
  while (sockets::readable({connection_}, 0)[0]) {
    const long got = sockets::receive(connection_, buffer, sizeof buffer);
    if (got <= 0) break;
    heard_.append(buffer, static_cast<std::size_t>(got));
  }
  return heard_;
}

}  // namespace tradutor::test
