#include "testing/service/tls_front_host.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "testing/service/loopback_sockets.h"
#include "testing/service/self_signed_certificate.h"

namespace tradutor::test {
namespace {

using sockets::Socket;

// How often a wait looks whether it should stop.
constexpr int kStopCheckMs = 50;

// Waits until `socket` can be read; false when `stopping` comes first.
bool readable(Socket socket, const std::atomic<bool>& stopping) {
  while (!stopping) {
    if (sockets::readable({socket}, kStopCheckMs)[0]) return true;
  }
  return false;
}

// One line without its '\n'; empty when the peer closed or `stopping`
// came first.
std::string read_line(Socket socket, const std::atomic<bool>& stopping) {
  std::string line;
  char byte = 0;
  while (readable(socket, stopping) && sockets::receive(socket, &byte, 1) == 1) {
    if (byte == '\n') return line;
    line += byte;
  }
  return {};
}

// A front: its certificate and TLS context, its listening socket, and a
// thread for each of its connections.
class Front {
 public:
  explicit Front(int server_port)
      : server_port_(server_port), context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free) {
    SSL_CTX* context = context_.get();
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate(context, certificate_.certificate()) != 1 ||
        SSL_CTX_use_PrivateKey(context, certificate_.key()) != 1) {
      throw std::runtime_error("cannot make a TLS context");
    }
    // A record that carries no data (a new session ticket, a key update)
    // must not make a read wait for more.
    SSL_CTX_clear_mode(context, SSL_MODE_AUTO_RETRY);
    listener_ = sockets::listen_on_loopback(port_);
    if (listener_ == sockets::kNoSocket) throw std::runtime_error("cannot listen");
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~Front() { close(); }
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;

  int port() const { return port_; }
  std::string certificate_der() const { return certificate_.der(); }

  void close() {
    if (closed_) return;
    stopping_ = true;
    acceptor_.join();
    sockets::close_socket(listener_);
    {
      const std::lock_guard lock(mutex_);
      for (const Socket socket : open_) ::shutdown(static_cast<int>(socket), SHUT_RDWR);
    }
    for (std::thread& thread : threads_) thread.join();
    closed_ = true;
  }

 private:
  void accept_loop() {
    while (readable(listener_, stopping_)) {
      const Socket client = sockets::accept_from(listener_);
      if (client == sockets::kNoSocket) continue;
      const std::lock_guard lock(mutex_);
      open_.insert(client);
      threads_.emplace_back([this, client] { relay(client); });
    }
  }

  void relay(Socket client) {
    const std::unique_ptr<SSL, void (*)(SSL*)> ssl(SSL_new(context_.get()), &SSL_free);
    Socket server = sockets::kNoSocket;
    if (ssl != nullptr && SSL_set_fd(ssl.get(), static_cast<int>(client)) == 1 &&
        SSL_accept(ssl.get()) == 1) {
      server = sockets::connect_to_loopback(server_port_);
      if (server != sockets::kNoSocket) {
        {
          const std::lock_guard lock(mutex_);
          open_.insert(server);
        }
        pump(ssl.get(), client, server);
      }
    }
    // No closing message is sent: the client sees the connection drop, as
    // it does when the server drops its own.
    const std::lock_guard lock(mutex_);
    for (const Socket socket : {client, server}) {
      if (socket == sockets::kNoSocket) continue;
      open_.erase(socket);
      sockets::close_socket(socket);
    }
  }

  // Carries bytes both ways until either end closes, or the front does.
  void pump(SSL* ssl, Socket client, Socket server) const {
    char buffer[16384];
    while (!stopping_) {
      bool from_client = SSL_pending(ssl) > 0;
      bool from_server = false;
      if (!from_client) {
        const std::vector<bool> ready = sockets::readable({client, server}, kStopCheckMs);
        from_client = ready[0];
        from_server = ready[1];
      }
      if (from_client) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
          if (SSL_get_error(ssl, got) == SSL_ERROR_WANT_READ) continue;
          return;
        }
        if (!sockets::send_all(server, {buffer, static_cast<std::size_t>(got)})) return;
      }
      if (from_server) {
        const long got = sockets::receive(server, buffer, sizeof buffer);
        if (got <= 0 || SSL_write(ssl, buffer, static_cast<int>(got)) <= 0) return;
      }
    }
  }

  const int server_port_;
  SelfSignedCertificate certificate_;
  const std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> context_;
  Socket listener_ = sockets::kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  bool closed_ = false;
  std::mutex mutex_;
  std::set<Socket> open_;             // guarded by mutex_
  std::vector<std::thread> threads_;  // added to by the acceptor alone
  std::thread acceptor_;
};

}  // namespace

struct TlsFrontHost::State {
  Socket listener = sockets::kNoSocket;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::vector<std::thread> threads;
  std::thread acceptor;

  void accept_loop() {
    while (readable(listener, stopping)) {
      const Socket control = sockets::accept_from(listener);
      if (control == sockets::kNoSocket) continue;
      const std::lock_guard lock(mutex);
      threads.emplace_back([this, control] {
        serve(control);
        sockets::close_socket(control);
      });
    }
  }

  void serve(Socket control) {
    const std::string request = read_line(control, stopping);
    constexpr std::string_view kFront = "front ";
    if (request.rfind(kFront, 0) != 0) {
      sockets::send_all(control, "error unknown request\n");
      return;
    }
    std::unique_ptr<Front> front;
    try {
      front = std::make_unique<Front>(std::stoi(request.substr(kFront.size())));
    } catch (const std::exception& error) {
      sockets::send_all(control, std::string("error ") + error.what() + "\n");
      return;
    }
    const std::string der = front->certificate_der();
    if (!sockets::send_all(control, "port " + std::to_string(front->port()) + " certificate " +
                                        std::to_string(der.size()) + "\n" + der)) {
      return;
    }
    // "close", or the end of the connection.
    read_line(control, stopping);
    front->close();
    sockets::send_all(control, "closed\n");
  }
};

TlsFrontHost::TlsFrontHost() : state_(std::make_unique<State>()) {
  state_->listener = sockets::listen_on_loopback(state_->port);
  if (state_->listener == sockets::kNoSocket) {
    throw std::runtime_error("TLS front host: cannot listen on 127.0.0.1");
  }
  state_->acceptor = std::thread([state = state_.get()] { state->accept_loop(); });
}

TlsFrontHost::~TlsFrontHost() {
  state_->stopping = true;
  state_->acceptor.join();
  sockets::close_socket(state_->listener);
  for (std::thread& thread : state_->threads) thread.join();
}

int TlsFrontHost::port() const { return state_->port; }

}  // namespace tradutor::test
