#include "testing/service/refusing_port.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "testing/service/loopback_sockets.h"

namespace tradutor::test {
namespace {

TEST(RefusingPortTest, RefusesEveryConnection) {
  const RefusingPort refusing;
  ASSERT_GT(refusing.port(), 0);
  EXPECT_EQ(refusing.base_url(), "http://127.0.0.1:" + std::to_string(refusing.port()));
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(sockets::connect_to_loopback(refusing.port()), sockets::kNoSocket);
  }
}

// The fake service binds as cpp-httplib does (with the options that let
// servers share a port); it must still not get this one.
TEST(RefusingPortTest, NoServerCanTakeItsPort) {
  const RefusingPort refusing;
  httplib::Server server;
  EXPECT_FALSE(server.bind_to_port("127.0.0.1", refusing.port()));
}

}  // namespace
}  // namespace tradutor::test
