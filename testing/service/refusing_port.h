// RefusingPort: a TCP port on 127.0.0.1 where every connection is refused,
// for as long as the object lives. It is bound but never listens, so no
// other server, in this process or in another test's, can come to listen
// on it meanwhile, as one can on the port of a server that was stopped.
#pragma once

#include <string>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test {

class RefusingPort {
 public:
  // Throws std::runtime_error when the socket cannot be made.
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT".
  std::string base_url() const;

 private:
  int port_ = 0;
  sockets::Socket socket_ = sockets::kNoSocket;
};

}  // namespace tradutor::test
