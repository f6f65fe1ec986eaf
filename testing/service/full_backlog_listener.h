// FullBacklogListener: a TCP port on 127.0.0.1 where connecting times out.
// It listens but never accepts, and its queue of waiting connections is
// filled at once, so the system drops a new connection's first packet and
// the client waits as it would for a server that does not answer. POSIX only.
#pragma once

#include <string>
#include <vector>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test {

class FullBacklogListener {
 public:
  // Throws std::runtime_error when the socket cannot be made.
  FullBacklogListener();
  ~FullBacklogListener();
  FullBacklogListener(const FullBacklogListener&) = delete;
  FullBacklogListener& operator=(const FullBacklogListener&) = delete;

  // "http://127.0.0.1:PORT".
  std::string base_url() const;

 private:
  int port_ = 0;
  sockets::Socket listener_ = sockets::kNoSocket;
  std::vector<sockets::Socket> fillers_;  // connections that fill the queue
};

}  // namespace tradutor::test
