#include "testing/service/tls_front.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tradutor::test {
namespace {

using sockets::Socket;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("TLS front: " + what); }

int named_control_port() {
  const char* value = std::getenv(kTlsFrontVariable);
  if (value == nullptr || *value == '\0') {
    fail(std::string(kTlsFrontVariable) +
         " names no host (run Windows programs through scripts/windows/wine-run.sh)");
  }
  char* end = nullptr;
  const long port = std::strtol(value, &end, 10);
  if (*end != '\0' || port <= 0 || port > 65535) {
    fail(std::string(kTlsFrontVariable) + " is not a port: " + value);
  }
  return static_cast<int>(port);
}

// One line, without its '\n', read a byte at a time: what follows it is
// not the line's. Empty when the host closed first.
std::string read_line(Socket control) {
  std::string line;
  char byte = 0;
  while (sockets::receive(control, &byte, 1) == 1) {
    if (byte == '\n') return line;
    line += byte;
  }
  return {};
}

std::string read_exactly(Socket control, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const long part = sockets::receive(control, bytes.data() + got, size - got);
    if (part <= 0) fail("the host closed before sending the certificate");
    got += static_cast<std::size_t>(part);
  }
  return bytes;
}

}  // namespace

TlsFront::TlsFront(int server_port) : TlsFront(server_port, named_control_port()) {}

TlsFront::TlsFront(int server_port, int control_port)
    : control_(sockets::connect_to_loopback(control_port)) {
  if (control_ == sockets::kNoSocket) {
    fail("no host at 127.0.0.1:" + std::to_string(control_port));
  }
  try {
    if (!sockets::send_all(control_, "front " + std::to_string(server_port) + "\n")) {
      fail("the host closed");
    }
    const std::string line = read_line(control_);
    std::size_t size = 0;
    constexpr std::string_view kPort = "port ";
    constexpr std::string_view kCertificate = " certificate ";
    const std::size_t certificate_at = line.find(kCertificate);
    if (line.rfind(kPort, 0) != 0 || certificate_at == std::string::npos) {
      fail(line.empty() ? "the host closed" : "the host answered: " + line);
    }
    port_ = std::stoi(line.substr(kPort.size(), certificate_at - kPort.size()));
    size = std::stoul(line.substr(certificate_at + kCertificate.size()));
    certificate_der_ = read_exactly(control_, size);
  } catch (...) {
    sockets::close_socket(control_);
    throw;
  }
}

TlsFront::~TlsFront() { close(); }

void TlsFront::close() {
  if (control_ == sockets::kNoSocket) return;
  // The answer comes once the host has closed everything; a host that is
  // gone has too.
  if (sockets::send_all(control_, "close\n")) read_line(control_);
  sockets::close_socket(control_);
  control_ = sockets::kNoSocket;
}

}  // namespace tradutor::test
