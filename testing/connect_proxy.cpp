#include "testing/connect_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tradutor::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

bool send_all(int socket, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

std::string base64(std::string_view text) {
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return encoded;
}

// The value of the header `name` (in lower case) in a request's head; empty
// when absent.
std::string header(const std::string& head, std::string_view name) {
  const std::string lowered = lower(head);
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
  int listener = -1;
  int port = 0;
  int stop_pipe[2] = {-1, -1};  // written once, to end every thread's wait
  std::atomic<int> tunnels{0};
  std::atomic<int> refusals{0};
  std::mutex mutex;
  std::vector<std::thread> threads;
  std::thread acceptor;

  // Waits until `socket` can be read; false when the proxy stops first.
  bool readable(int socket) const {
    pollfd fds[2] = {{socket, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
  }

  void accept_loop() {
    while (readable(listener)) {
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const std::lock_guard<std::mutex> lock(mutex);
      threads.emplace_back([this, client] {
        serve(client);
        ::close(client);
      });
    }
  }

  // Reads one request's head; empty when the client closed first.
  std::string read_head(int client) const {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      if (!readable(client)) return {};
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return {};
      head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
  }

  void serve(int client) {
    for (;;) {
      const std::string head = read_head(client);
      if (head.empty()) return;
      const std::size_t space = head.find(' ');
      const std::size_t second = head.find(' ', space + 1);
      if (head.substr(0, space) != "CONNECT" || second == std::string::npos) {
        send_all(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      if (!options.credentials.empty() &&
          header(head, "proxy-authorization") != "Basic " + base64(options.credentials)) {
        ++refusals;
        if (!send_all(client,
                      "HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"rede\"\r\nContent-Length: 0\r\n\r\n")) {
          return;
        }
        continue;
      }
      tunnel(client, head.substr(space + 1, second - space - 1));
      return;
    }
  }

  void tunnel(int client, const std::string& target) {
    const std::size_t colon = target.rfind(':');
    const std::string host = target.substr(0, colon);
    const int target_port = colon == std::string::npos ? 0 : std::atoi(target.c_str() + colon + 1);
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(target_port);
    if ((host != "127.0.0.1" && host != "localhost") || server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (server >= 0) ::close(server);
      send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    ++tunnels;
    if (send_all(client, "HTTP/1.1 200 Connection established\r\n\r\n")) pump(client, server);
    ::close(server);
  }

  // Copies bytes both ways until either side closes or the proxy stops.
  void pump(int client, int server) const {
    char buffer[16384];
    for (;;) {
      pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0) continue;
      if (fds[2].revents != 0) return;
      for (int side = 0; side < 2; ++side) {
        if (fds[side].revents == 0) continue;
        const ssize_t got = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        if (!send_all(fds[1 - side].fd, std::string_view(buffer, static_cast<std::size_t>(got)))) {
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
  state.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (state.listener < 0 || ::pipe2(state.stop_pipe, O_CLOEXEC) != 0 ||
      ::bind(state.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state.listener, 16) != 0 ||
      ::getsockname(state.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (state.listener >= 0) ::close(state.listener);
    throw std::runtime_error("could not start the proxy");
  }
  state.port = ntohs(address.sin_port);
  state.acceptor = std::thread([&state] { state.accept_loop(); });
}

ConnectProxy::~ConnectProxy() {
  State& state = *state_;
  const char stop = 's';
  (void)::write(state.stop_pipe[1], &stop, 1);
  state.acceptor.join();
  for (std::thread& thread : state.threads) thread.join();
  ::close(state.listener);
  ::close(state.stop_pipe[0]);
  ::close(state.stop_pipe[1]);
}

int ConnectProxy::port() const { return state_->port; }
std::string ConnectProxy::address() const { return "127.0.0.1:" + std::to_string(state_->port); }
int ConnectProxy::tunnels() const { return state_->tunnels; }
int ConnectProxy::refusals() const { return state_->refusals; }

}  // namespace tradutor::test
