// The few socket calls the tests' own servers need, on 127.0.0.1 alone, for
// both systems (loopback_sockets_posix.cpp, loopback_sockets_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tradutor::test::sockets {

// A socket: a file descriptor, or Windows' SOCKET.
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// A socket listening on 127.0.0.1 at a port the system picks, which it
// stores in `port`, with a queue of `backlog` connections not yet accepted;
// kNoSocket when none can be had.
Socket listen_on_loopback(int& port, int backlog = 16);
// A socket bound to 127.0.0.1 at a port the system picks, stored in
// `port`, that never listens: connections to it are refused, and no other
// socket, of this process or another, can take the port while it is open.
// kNoSocket when none can be had.
Socket bind_without_listening(int& port);
// The next connection to `listener`; kNoSocket on failure.
Socket accept_from(Socket listener);
// A connection to 127.0.0.1:`port`; kNoSocket when it is refused.
Socket connect_to_loopback(int port);
#ifndef _WIN32
// A connection to 127.0.0.1:`port` begun and not waited for: it takes a
// place in the listener's queue, whatever becomes of it. kNoSocket when no
// socket can be had. POSIX only.
Socket start_connecting_to_loopback(int port);
#endif
// Up to `size` bytes; 0 when the peer closed, less on failure.
long receive(Socket socket, char* buffer, std::size_t size);
bool send_all(Socket socket, std::string_view data);
// Waits at most `milliseconds` for any of `sockets` to be readable (or
// closed); which of them are.
std::vector<bool> readable(const std::vector<Socket>& sockets, int milliseconds);
void close_socket(Socket socket);

}  // namespace tradutor::test::sockets
