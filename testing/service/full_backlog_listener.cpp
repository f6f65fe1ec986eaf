/*
 * Opens a listener with a queue length of 0 on a loopback port the system picks, and never accepts
 * from it. It then starts a few non-blocking connections that sit in its queue. The destructor
 * closes those connections, then the listener.
 */
#include "testing/service/full_backlog_listener.h"

#include <stdexcept>

namespace tradutor::test {

FullBacklogListener::FullBacklogListener() : listener_(sockets::listen_on_loopback(port_, 0)) {
  if (listener_ == sockets::kNoSocket)
    throw std::runtime_error("could not make a listening socket");
  // A queue of length 0 still holds one connection; a few more make sure.
  for (int i = 0; i < 4; ++i) {
    const sockets::Socket filler = sockets::start_connecting_to_loopback(port_);
    // A filler that could not be made is skipped rather than treated as an error.
    if (filler != sockets::kNoSocket) fillers_.push_back(filler);
  }
}

FullBacklogListener::~FullBacklogListener() {
  for (const sockets::Socket filler : fillers_) sockets::close_socket(filler);
  sockets::close_socket(listener_);
}

std::string FullBacklogListener::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace tradutor::test
