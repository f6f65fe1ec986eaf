// ConnectProxy: a local HTTP proxy that opens tunnels (CONNECT), for the
// tests of the client's proxy use, on both systems.
//
// It listens on 127.0.0.1, on a port the system picks, from construction to
// destruction, each connection on a thread of its own. A CONNECT to a
// loopback host (127.0.0.1, localhost) is tunnelled there; any other host
// goes to the port it is told to send them to, or gets 502; another method
// gets 405. It can demand Basic credentials (answering 407 until they come,
// on the same connection, or closing it after each 407 as some proxies do).
// It counts the tunnels it opened, the 407s it answered and the CONNECTs
// that carried credentials. It also serves a setup script (PAC) that sends
// every address through it, as a network's proxy often does, at pac_url().
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tradutor::test {

class ConnectProxy {
 public:
  struct Options {
    // "user:password" that a tunnel needs, sent with Basic; empty: none.
    std::string credentials;
    // What a 407 asks for (its Proxy-Authenticate header).
    std::string challenge = "Basic realm=\"rede\"";
    // After each 407 the connection is closed, with no "Connection: close"
    // to say it will be.
    bool close_after_407 = false;
    // Where a CONNECT to a host that is not this computer's goes: the
    // 127.0.0.1 port; 0: nowhere (502).
    int other_hosts_port = 0;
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
  // How many CONNECTs carried credentials (a Proxy-Authorization header),
  // right or wrong.
  int credentials_seen() const;
  // The "host:port" of each tunnel it opened, in order.
  std::vector<std::string> tunnel_targets() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tradutor::test
