// The system's proxy on Windows: the settings written into the registry as
// Windows' own Settings write them, read back through WinHTTP, and the real
// client against the fake service (HTTPS, trusted through Windows' store)
// through the tests' CONNECT proxy. "<-loopback>" lets the fake's own
// 127.0.0.1 go through the proxy, as in Windows.
#include <gtest/gtest.h>

#include <string>

#include "google/google_client.h"
#include "google/system_proxy.h"
#include "testing/service/connect_proxy.h"
#include "testing/service/fake_translation.h"
#include "testing/service/google_client_fixture.h"
#include "testing/service/registry_proxy_settings.h"

namespace tradutor {
namespace {

using test::ConnectProxy;
using test::RegistryProxySettings;

constexpr const char* kText = "Hello, my friend.";

class WindowsProxyTest : public GoogleClientFixture {
 protected:
  // A client of the fake with the system's proxy, as the program's own.
  std::string translate() { return make_client()->translate(kText, "pt"); }
  static std::string translated() { return test::fake_translate(kText, "pt"); }
};

TEST_F(WindowsProxyTest, AManualProxy) {
  ConnectProxy proxy;
  const RegistryProxySettings settings({false, {}, proxy.address(), "<-loopback>"});
  EXPECT_EQ(find_system_proxy(service_.base_url()).shown, proxy.address());
  EXPECT_EQ(translate(), translated());
  EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(WindowsProxyTest, AManualProxyPerSchemeTakesTheHttpsOne) {
  ConnectProxy proxy;
  const RegistryProxySettings settings(
      {false, {}, "http=127.0.0.1:9;https=" + proxy.address(), "<-loopback>"});
  EXPECT_EQ(translate(), translated());
  EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(WindowsProxyTest, ABypassThatMatchesGoesDirect) {
  ConnectProxy proxy;
  const RegistryProxySettings settings(
      {false, {}, proxy.address(), "<-loopback>;*.escola;127.0.0.*"});
  EXPECT_EQ(translate(), translated());
  EXPECT_EQ(proxy.tunnels(), 0);
  EXPECT_EQ(service_.request_count(), 1u);
}

TEST_F(WindowsProxyTest, ThisComputersOwnNamesSkipTheManualProxy) {
  ConnectProxy proxy;
  const RegistryProxySettings settings({false, {}, proxy.address(), {}});
  EXPECT_EQ(translate(), translated());
  EXPECT_EQ(proxy.tunnels(), 0);
}

TEST_F(WindowsProxyTest, ASetupScriptServedLocally) {
  ConnectProxy proxy;
  const RegistryProxySettings settings({false, proxy.pac_url(), {}, {}});
  EXPECT_EQ(translate(), translated());
  EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(WindowsProxyTest, BasicCredentialsInTheProxysAddress) {
  ConnectProxy proxy({.credentials = "aluno:s3nha"});
  const RegistryProxySettings settings(
      {false, {}, "aluno:s3nha@" + proxy.address(), "<-loopback>"});
  EXPECT_EQ(translate(), translated());
  EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(WindowsProxyTest, AProxyThatWantsAPasswordFailsAtOnce) {
  ConnectProxy proxy({.credentials = "aluno:s3nha"});
  const RegistryProxySettings settings({false, {}, proxy.address(), "<-loopback>"});
  EXPECT_EQ(failure_of([this] { translate(); }),
            "o proxy da rede (" + proxy.address() + ") exige uma senha que o programa não tem");
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(proxy.tunnels(), 0);
  EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(WindowsProxyTest, AutoDetectionWithoutAWpadServerGoesDirect) {
  const RegistryProxySettings settings({true, {}, {}, {}});
  EXPECT_EQ(find_system_proxy(service_.base_url()), direct_route());
  EXPECT_EQ(translate(), translated());
}

}  // namespace
}  // namespace tradutor
