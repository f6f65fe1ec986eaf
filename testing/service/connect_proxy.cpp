#include "testing/service/connect_proxy.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on
#else
#include <openssl/evp.h>
#endif

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "testing/service/loopback_sockets.h"
#include "translation/characters.h"

namespace tradutor::test {
namespace {

using sockets::Socket;

// How often a wait looks whether the proxy is stopping.
constexpr int kStopCheckMs = 50;

std::string base64(std::string_view text) {
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
#ifdef _WIN32
  auto length = static_cast<DWORD>(encoded.size());
  if (!CryptBinaryToStringA(reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size()),
                            CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, encoded.data(), &length)) {
    return {};
  }
#else
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
#endif
  encoded.resize(static_cast<std::size_t>(length));
  return encoded;
}

// The value of the header `name` (in lower case) in a request's head; empty
// when absent.
std::string header(const std::string& head, std::string_view name) {
  const std::string lowered = lower_ascii(head);
  const std::string key = "\r\n" + std::string(name) + ":";
  const std::size_t at = lowered.find(key);
  if (at == std::string::npos) return {};
  std::size_t start = at + key.size();
  while (start < head.size() && head[start] == ' ') ++start;
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

struct ConnectProxy::State {
  Options options;
  Socket listener = sockets::kNoSocket;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> tunnels{0};
  std::atomic<int> refusals{0};
  std::atomic<int> credentials_seen{0};
  std::mutex mutex;
  std::vector<std::thread> threads;
  std::vector<std::string> tunnel_targets;  // under `mutex`
  std::thread acceptor;

  // Waits until `socket` can be read; false when the proxy stops first.
  bool readable(Socket socket) const {
    while (!stopping) {
      if (sockets::readable({socket}, kStopCheckMs)[0]) return true;
    }
    return false;
  }

  void accept_loop() {
    while (readable(listener)) {
      const Socket client = sockets::accept_from(listener);
      if (client == sockets::kNoSocket) continue;
      const std::lock_guard<std::mutex> lock(mutex);
      threads.emplace_back([this, client] {
        serve(client);
        sockets::close_socket(client);
      });
    }
  }

  // Reads one request's head; empty when the client closed first.
  std::string read_head(Socket client) const {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      if (!readable(client)) return {};
      const long got = sockets::receive(client, buffer, sizeof buffer);
      if (got <= 0) return {};
      head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
  }

  void serve(Socket client) {
    for (;;) {
      const std::string head = read_head(client);
      if (head.empty()) return;
      const std::size_t space = head.find(' ');
      const std::size_t second = head.find(' ', space + 1);
      if (head.rfind("GET /proxy.pac ", 0) == 0) {
        const std::string script =
            "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" +
            std::to_string(port) + "\"; }\n";
        sockets::send_all(client,
                          "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
                          "Connection: close\r\nContent-Length: " +
                              std::to_string(script.size()) + "\r\n\r\n" + script);
        return;
      }
      if (head.substr(0, space) != "CONNECT" || second == std::string::npos) {
        sockets::send_all(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      const std::string authorization = header(head, "proxy-authorization");
      if (!authorization.empty()) ++credentials_seen;
      if (!options.credentials.empty() && authorization != "Basic " + base64(options.credentials)) {
        ++refusals;
        if (!sockets::send_all(client,
                               "HTTP/1.1 407 Proxy Authentication Required\r\n"
                               "Proxy-Authenticate: " +
                                   options.challenge + "\r\nContent-Length: 0\r\n\r\n") ||
            options.close_after_407) {
          return;
        }
        continue;
      }
      tunnel(client, head.substr(space + 1, second - space - 1));
      return;
    }
  }

  void tunnel(Socket client, const std::string& target) {
    const std::size_t colon = target.rfind(':');
    const std::string host = target.substr(0, colon);
    const int target_port = colon == std::string::npos ? 0 : std::atoi(target.c_str() + colon + 1);
    const bool loopback = host == "127.0.0.1" || host == "localhost";
    const Socket server = loopback ? sockets::connect_to_loopback(target_port)
                          : options.other_hosts_port != 0
                              ? sockets::connect_to_loopback(options.other_hosts_port)
                              : sockets::kNoSocket;
    if (server == sockets::kNoSocket) {
      sockets::send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      tunnel_targets.push_back(target);
    }
    ++tunnels;
    if (sockets::send_all(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
      pump(client, server);
    }
    sockets::close_socket(server);
  }

  // Copies bytes both ways until either side closes or the proxy stops.
  void pump(Socket client, Socket server) const {
    char buffer[16384];
    const std::vector<Socket> ends = {client, server};
    while (!stopping) {
      const std::vector<bool> ready = sockets::readable(ends, kStopCheckMs);
      for (std::size_t side = 0; side < 2; ++side) {
        if (!ready[side]) continue;
        const long got = sockets::receive(ends[side], buffer, sizeof buffer);
        if (got <= 0 ||
            !sockets::send_all(ends[1 - side],
                               std::string_view(buffer, static_cast<std::size_t>(got)))) {
          return;
        }
      }
    }
  }
};

ConnectProxy::ConnectProxy() : ConnectProxy(Options{}) {}

ConnectProxy::ConnectProxy(Options options) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.options = std::move(options);
  state.listener = sockets::listen_on_loopback(state.port);
  if (state.listener == sockets::kNoSocket) throw std::runtime_error("could not start the proxy");
  state.acceptor = std::thread([&state] { state.accept_loop(); });
}

ConnectProxy::~ConnectProxy() {
  State& state = *state_;
  state.stopping = true;
  state.acceptor.join();
  for (std::thread& thread : state.threads) thread.join();
  sockets::close_socket(state.listener);
}

int ConnectProxy::port() const { return state_->port; }
std::string ConnectProxy::address() const { return "127.0.0.1:" + std::to_string(state_->port); }
std::string ConnectProxy::pac_url() const { return "http://" + address() + "/proxy.pac"; }
int ConnectProxy::tunnels() const { return state_->tunnels; }
int ConnectProxy::refusals() const { return state_->refusals; }
int ConnectProxy::credentials_seen() const { return state_->credentials_seen; }
std::vector<std::string> ConnectProxy::tunnel_targets() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->tunnel_targets;
}

}  // namespace tradutor::test
