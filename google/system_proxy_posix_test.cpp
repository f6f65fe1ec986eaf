// The system's proxy on Linux: the environment, then the desktop's settings
// through libproxy. The desktop here is GNOME's, its settings written for
// each test into a GSettings keyfile; libproxy reads the environment when it
// starts, so each test runs in a child process that sets it first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "google/google_client.h"
#include "google/system_proxy.h"
#include "testing/child_process.h"
#include "testing/service/connect_proxy.h"
#include "testing/service/fake_translate_service.h"
#include "testing/service/fake_translation.h"
#include "testing/temp_folder.h"

namespace tradutor {
namespace {

constexpr const char* kService = "https://translate.googleapis.com";

// GNOME's proxy settings as its Settings write them, with `mode` 'manual'
// (every scheme through 127.0.0.1:`port`) or 'none'. GNOME leaves this
// computer's own names out unless `ignore_hosts` says otherwise.
std::string gnome_settings(
    const std::string& mode, int port,
    const std::string& ignore_hosts = "['localhost', '127.0.0.0/8', '::1']") {
  std::string keyfile = "[system/proxy]\nmode='" + mode + "'\nignore-hosts=" + ignore_hosts + "\n";
  for (const char* scheme : {"http", "https"}) {
    keyfile += std::string("\n[system/proxy/") + scheme +
               "]\nhost='127.0.0.1'\nport=" + std::to_string(port) + "\n";
  }
  return keyfile;
}

using Variables = std::map<std::string, std::string>;

class DesktopProxyTest : public ::testing::Test {
 protected:
  // Runs `body` in a child whose desktop is GNOME with `keyfile` as its
  // settings (none when empty) and whose environment names no proxy but
  // `variables`.
  std::string in_desktop(const std::string& keyfile, const std::function<std::string()>& body,
                         const Variables& variables = {}) {
    if (!keyfile.empty()) test::TempFolder::write_at(settings_file(), keyfile);
    const std::filesystem::path config = config_.path();
    return in_environment(body, variables, [&config] {
      ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
      // libproxy 0.4 knows GNOME by this one.
      ::setenv("DESKTOP_SESSION", "gnome", 1);
    });
  }

  // Runs `body` in a child with no desktop libproxy knows, whose environment
  // names no proxy but `variables`: libproxy answers from the environment.
  static std::string in_no_desktop(const std::function<std::string()>& body,
                                   const Variables& variables) {
    return in_environment(body, variables, [] {});
  }

  std::filesystem::path settings_file() const {
    const std::filesystem::path folder = config_.path() / "glib-2.0" / "settings";
    std::filesystem::create_directories(folder);
    return folder / "keyfile";
  }

  test::TempFolder config_;

 private:
  static std::string in_environment(const std::function<std::string()>& body,
                                    const Variables& variables,
                                    const std::function<void()>& set_desktop) {
    return test::run_in_child([&] {
      for (const char* name :
           {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
            "no_proxy", "NO_PROXY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
            "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"}) {
        ::unsetenv(name);
      }
      for (const auto& [name, value] : variables) ::setenv(name.c_str(), value.c_str(), 1);
      set_desktop();
      return body();
    });
  }
};

// The route for the service's address, in words.
std::string service_route() {
  const ProxyRoute route = find_system_proxy(kService);
  static constexpr const char* kSources[] = {"environment", "direct", "proxy"};
  return std::string(kSources[static_cast<int>(route.source)]) + " " + route.proxy + " (" +
         route.shown + ")";
}

TEST_F(DesktopProxyTest, TakesGnomesManualProxy) {
  EXPECT_EQ(in_desktop(gnome_settings("manual", 3128), service_route),
            "proxy http://127.0.0.1:3128 (127.0.0.1:3128)");
}

TEST_F(DesktopProxyTest, GoesDirectWithoutOne) {
  EXPECT_EQ(in_desktop(gnome_settings("none", 3128), service_route), "direct  ()");
  EXPECT_EQ(in_desktop({}, service_route), "direct  ()");
}

TEST_F(DesktopProxyTest, TheEnvironmentComesFirst) {
  EXPECT_EQ(in_desktop(gnome_settings("manual", 3128), service_route,
                       {{"https_proxy", "http://10.0.0.1:8080"}}),
            "environment http://10.0.0.1:8080 (10.0.0.1:8080)");
}

// Without a desktop it knows, libproxy answers from the environment, and
// would send HTTPS through http_proxy: the rule is libcurl's, whichever way.
TEST_F(DesktopProxyTest, HttpProxyIsNotForHttpsOnEitherWay) {
  for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(in_no_desktop(service_route, {{name, "http://10.0.0.1:8080"}}), "direct  ()");
    // The desktop's own proxy still counts.
    EXPECT_EQ(
        in_desktop(gnome_settings("manual", 3128), service_route, {{name, "http://10.0.0.1:8080"}}),
        "proxy http://127.0.0.1:3128 (127.0.0.1:3128)");
  }
  // That child's libproxy does answer from the environment: ftp_proxy, for
  // an address libcurl's rule has no variable of its own for.
  EXPECT_EQ(in_no_desktop(
                [] { return find_system_proxy("ftp://arquivos.escola").proxy; },
                {{"ftp_proxy", "http://10.0.0.2:2121"}, {"http_proxy", "http://10.0.0.1:8080"}}),
            "http://10.0.0.2:2121");
}

// The service and the proxy live in the child, made after the fork: a
// process that forks must have no thread but the forking one, or the child
// may find a lock (the allocator's, under AddressSanitizer) held for ever.
TEST_F(DesktopProxyTest, TheRealClientGoesThroughTheDesktopsProxy) {
  // The translation, then the proxy's tunnels and the service's requests.
  const auto through_gnomes_proxy = [this](const std::string& ignore_hosts) {
    return in_desktop({}, [this, ignore_hosts] {
      test::FakeTranslateService service;
      test::ConnectProxy proxy;
      test::TempFolder::write_at(settings_file(),
                                 gnome_settings("manual", proxy.port(), ignore_hosts));
      GoogleTranslatorOptions options;  // the system's proxy
      options.googleapis_base = service.base_url();
      options.clients5_base = service.base_url();
      const std::string translation =
          GoogleTranslator(options).translate("Hello, my friend.", "pt");
      return translation + " | " + std::to_string(proxy.tunnels()) + " tunnels, " +
             std::to_string(service.request_count()) + " requests";
    });
  };
  const std::string translation = test::fake_translate("Hello, my friend.", "pt");
  // This computer's own names are left out, as GNOME's settings have it...
  EXPECT_EQ(through_gnomes_proxy("['localhost', '127.0.0.0/8', '::1']"),
            translation + " | 0 tunnels, 1 requests");
  // ...unless they say otherwise.
  EXPECT_EQ(through_gnomes_proxy("@as []"), translation + " | 1 tunnels, 1 requests");
}

}  // namespace
}  // namespace tradutor
