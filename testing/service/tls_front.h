// TlsFront: HTTPS in front of one of the tests' plain HTTP servers, for a
// test process with no TLS server of its own: the Windows build's, whose
// client speaks TLS through Schannel while no TLS server library is built
// for Windows. The fronts are served by a Linux program, tradutor_tls_front
// (tls_front_host.h), which scripts/windows/wine-run.sh starts around every
// Windows program it runs, naming its control port on 127.0.0.1 in the
// environment variable TRADUTOR_TLS_FRONT.
//
// A front listens on 127.0.0.1, on a port of its own, with a fresh
// self-signed certificate for 127.0.0.1, which no client trusts unless a test
// makes it. Each connection to it is a TLS connection whose bytes go to and
// from a plain connection of its own to the server. When either end closes,
// the front closes the other at once; towards the TLS client, without TLS's
// closing message, as a connection that drops.
//
// The protocol, on the control connection: "front PORT\n" gets
// "port FRONT_PORT certificate SIZE\n" and the certificate's SIZE DER bytes
// (or "error TEXT\n"); "close\n" gets "closed\n" once the front's port and
// every connection it held are closed. A control connection that ends
// closes its front too.
#pragma once

#include <string>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test {

// The environment variable naming the host's control port.
inline constexpr const char* kTlsFrontVariable = "TRADUTOR_TLS_FRONT";

class TlsFront {
 public:
  // A front for the server at 127.0.0.1:`server_port`, from the host that
  // `control_port` names (by default, the one in TRADUTOR_TLS_FRONT).
  // Throws std::runtime_error when no host is named, or it fails.
  explicit TlsFront(int server_port);
  TlsFront(int server_port, int control_port);
  // Closes the front.
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  int port() const { return port_; }
  // The DER bytes of the certificate it serves.
  const std::string& certificate_der() const { return certificate_der_; }
  // When it returns, the front's port is closed and so is every connection
  // it held. Idempotent.
  void close();

 private:
  sockets::Socket control_ = sockets::kNoSocket;
  int port_ = 0;
  std::string certificate_der_;
};

}  // namespace tradutor::test
