#include <winsock2.h>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test::sockets {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  return address;
}

SOCKET handle(Socket socket) { return static_cast<SOCKET>(socket); }

// Winsock is set up once, before the first socket, for the program's life.
void start_winsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

Socket of(SOCKET socket) {
  return socket == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(socket);
}

}  // namespace

Socket listen_on_loopback(int& port, int backlog) {
  start_winsock();
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = loopback(0);
  int length = sizeof address;
  if (listener == INVALID_SOCKET ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener != INVALID_SOCKET) ::closesocket(listener);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return static_cast<Socket>(listener);
}

Socket bind_without_listening(int& port) {
  start_winsock();
  const SOCKET bound = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = loopback(0);
  int length = sizeof address;
  // Windows lets a socket with SO_REUSEADDR take a port that is bound
  // without this.
  const BOOL exclusive = TRUE;
  if (bound == INVALID_SOCKET ||
      ::setsockopt(bound, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0 ||
      ::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (bound != INVALID_SOCKET) ::closesocket(bound);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return static_cast<Socket>(bound);
}

Socket accept_from(Socket listener) { return of(::accept(handle(listener), nullptr, nullptr)); }

Socket connect_to_loopback(int port) {
  start_winsock();
  const SOCKET server = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const sockaddr_in address = loopback(port);
  if (server == INVALID_SOCKET) return kNoSocket;
  if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::closesocket(server);
    return kNoSocket;
  }
  return static_cast<Socket>(server);
}

long receive(Socket socket, char* buffer, std::size_t size) {
  return ::recv(handle(socket), buffer, static_cast<int>(size), 0);
}

bool send_all(Socket socket, std::string_view data) {
  while (!data.empty()) {
    const int sent = ::send(handle(socket), data.data(), static_cast<int>(data.size()), 0);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::vector<bool> readable(const std::vector<Socket>& sockets, int milliseconds) {
  std::vector<WSAPOLLFD> fds;
  for (const Socket socket : sockets) fds.push_back({handle(socket), POLLRDNORM, 0});
  std::vector<bool> ready(sockets.size(), false);
  if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), milliseconds) <= 0) return ready;
  for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].revents != 0;
  return ready;
}

void close_socket(Socket socket) { ::closesocket(handle(socket)); }

}  // namespace tradutor::test::sockets
