// TlsFrontHost: serves the fronts of tls_front.h, on Linux with OpenSSL.
//
// It listens for control connections on 127.0.0.1, on a port the system
// picks, from construction to destruction, each control connection and each
// front's connection on a thread of its own. The program tradutor_tls_front
// (tls_front_main.cpp) runs one around a command.
#pragma once

#include <memory>

namespace tradutor::test {

class TlsFrontHost {
 public:
  // Starts listening; throws std::runtime_error when it cannot.
  TlsFrontHost();
  // Closes every front and waits for its threads.
  ~TlsFrontHost();
  TlsFrontHost(const TlsFrontHost&) = delete;
  TlsFrontHost& operator=(const TlsFrontHost&) = delete;

  // The control port.
  int port() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tradutor::test
