#include "testing/service/refusing_port.h"

#include <stdexcept>
#include <string>

namespace tradutor::test {

RefusingPort::RefusingPort() : socket_(sockets::bind_without_listening(port_)) {
  if (socket_ == sockets::kNoSocket) {
    throw std::runtime_error("refusing port: cannot bind to 127.0.0.1");
  }
}

RefusingPort::~RefusingPort() { sockets::close_socket(socket_); }

std::string RefusingPort::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace tradutor::test
