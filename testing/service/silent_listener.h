// SilentListener: a TCP port on 127.0.0.1 that takes connections and never
// says a word. It listens but never accepts: the system completes each
// connection and keeps what the client sends, so a client waits on it as on
// a server that went quiet after connecting (for TLS, one that never answers
// the handshake). POSIX only.
#pragma once

#include <string>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test {

class SilentListener {
 public:
  // Throws std::runtime_error when the socket cannot be made.
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // "127.0.0.1:PORT".
  std::string address() const;

  // What the first client to connect has sent so far; empty while none has.
  // Never waits.
  const std::string& heard();

 private:
  int port_ = 0;
  sockets::Socket listener_ = sockets::kNoSocket;
  sockets::Socket connection_ = sockets::kNoSocket;  // the first client's, once taken
  std::string heard_;
};

}  // namespace tradutor::test
