/*
 * Implements the loopback socket helpers with POSIX calls on IPv4 127.0.0.1. Every socket they
 * create is close-on-exec. Binding to port 0 lets the system choose a port, which getsockname
 * reads back into `port`. Sockets travel as intptr_t and are narrowed back to int descriptors.
 * When any step fails, the socket already opened is closed and kNoSocket is returned.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test::sockets {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The address and port must be in network byte order.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

int fd(Socket socket) { return static_cast<int>(socket); }

}  // namespace

Socket listen_on_loopback(int& port, int backlog) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  // The conditions short-circuit, so bind, listen and getsockname each run only after the earlier
  // steps succeeded.
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return kNoSocket;
  }
  // getsockname reports the port the system chose, in network order; ntohs converts it back.
  port = ntohs(address.sin_port);
  return listener;
}

Socket bind_without_listening(int& port) {
  // Without SO_REUSEADDR or SO_REUSEPORT, no other socket may share the port.
  const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (bound < 0 || ::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (bound >= 0) ::close(bound);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return bound;
}

Socket accept_from(Socket listener) {
  const int client = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return client < 0 ? kNoSocket : client;
}

Socket connect_to_loopback(int port) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  if (server < 0) return kNoSocket;
  if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(server);
    return kNoSocket;
  }
  return server;
}

Socket start_connecting_to_loopback(int port) {
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (client < 0) return kNoSocket;
  const sockaddr_in address = loopback(port);
  // Non-blocking: whatever it returns, the connection has been asked for.
  (void)::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return client;
}

long receive(Socket socket, char* buffer, std::size_t size) {
  return static_cast<long>(::recv(fd(socket), buffer, size, 0));
}

bool send_all(Socket socket, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a peer that has closed produce an error here instead of a SIGPIPE. The
    // loop goes on until everything is sent, since send may send only part of the data.
    const ssize_t sent = ::send(fd(socket), data.data(), data.size(), MSG_NOSIGNAL);
    // On failure, whatever was already sent stays sent; the return value is false.
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::vector<bool> readable(const std::vector<Socket>& sockets, int milliseconds) {
  std::vector<pollfd> fds;
  for (const Socket socket : sockets) fds.push_back({fd(socket), POLLIN, 0});
  std::vector<bool> ready(sockets.size(), false);
  // On a timeout or a poll error, every entry stays false.
  if (::poll(fds.data(), fds.size(), milliseconds) <= 0) return ready;
  // Any event counts as readable, so hang-up and error are reported as readable too, matching "or
  // closed".
  for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].revents != 0;
  return ready;
}

void close_socket(Socket socket) { ::close(fd(socket)); }

}  // namespace tradutor::test::sockets
