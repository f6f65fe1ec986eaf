// ConnectProxy: a local HTTP proxy that opens tunnels (CONNECT), for the
// tests of the client's proxy use, on both systems.
//
// It listens on 127.0.0.1, on a port the system picks, from construction to
// destruction, each connection on a thread of its own. A CONNECT to a
// loopback host (127.0.0.1, localhost) is tunnelled there; any other host,
// or another method, gets 502 or 405. It can demand Basic credentials
// (answering 407 until they come, on the same connection). It counts the
// tunnels it opened and the 407s it answered. It also serves a setup script
// (PAC) that sends every address through it, as a network's proxy often
// does, at pac_url().
#pragma once

#include <memory>
#include <string>

namespace tradutor::test {

class ConnectProxy {
 public:
  struct Options {
    // "user:password" that a tunnel needs, sent with Basic; empty: none.
    std::string credentials;
  };

  // Starts listening; throws std::runtime_error when it cannot.
  ConnectProxy();
  explicit ConnectProxy(Options options);
  // Closes every tunnel and waits for their threads.
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  int port() const;
  // "127.0.0.1:PORT".
  std::string address() const;
  // "http://127.0.0.1:PORT/proxy.pac", whose FindProxyForURL answers
  // "PROXY 127.0.0.1:PORT" for every address.
  std::string pac_url() const;
  // How many tunnels it opened so far.
  int tunnels() const;
  // How many times it answered 407 so far.
  int refusals() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tradutor::test
