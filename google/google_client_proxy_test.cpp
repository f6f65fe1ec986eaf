// The real client through a proxy: a local CONNECT proxy of the tests' own
// (testing/service/connect_proxy.h) in front of the fake service (over HTTPS on
// Windows), the route found from Windows-style manual settings by the proxy
// choice. "<-loopback>" lets the fake's own 127.0.0.1 go through the proxy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "disk/real_file_system.h"
#include "google/google_client.h"
#include "google/proxy_choice.h"
#include "testing/folder_snapshot.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/service/connect_proxy.h"
#include "testing/service/fake_translation.h"
#include "testing/service/google_client_fixture.h"
#include "testing/service/service_reasons.h"
#include "testing/service/trusted_fake_service.h"
#include "testing/temp_folder.h"
#include "translation/folder_batch.h"
#include "translation/interfaces.h"

#ifdef _WIN32
#include "testing/service/tls_front.h"
#include "testing/service/windows_root_certificate.h"
#else
#include "testing/child_process.h"
#include "testing/service/full_backlog_listener.h"
#endif

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using test::ConnectProxy;

constexpr const char* kText = "Hello, my friend.";

// Finds every host's route as Windows' manual settings say.
ProxyFinder manual_settings(std::string proxy, std::string bypass) {
  const WindowsProxySettings settings{false, {}, std::move(proxy), std::move(bypass)};
  return [settings](const std::string& base_url) {
    return windows_route(settings, proxy_target_of(base_url).value(), std::nullopt);
  };
}

class ProxyClientTest : public GoogleClientFixture {
 protected:
  GoogleTranslatorOptions through(const std::string& proxy,
                                  const std::string& bypass = "<-loopback>") {
    GoogleTranslatorOptions client_options = options();
    client_options.find_proxy = manual_settings(proxy, bypass);
    return client_options;
  }
  std::string translated(std::string_view text) { return test::fake_translate(text, "pt"); }
};

TEST_F(ProxyClientTest, GoesThroughTheProxysTunnel) {
  ConnectProxy proxy;
  const auto client = make_client(through(proxy.address()));
  EXPECT_EQ(client->translate(kText, "pt"), translated(kText));
  EXPECT_EQ(client->translate("Good night.", "pt"), translated("Good night."));
  // Both requests on the one kept-alive tunnel.
  EXPECT_EQ(proxy.tunnels(), 1);
  EXPECT_EQ(service_.request_count(), 2u);
}

TEST_F(ProxyClientTest, ABypassThatMatchesGoesDirect) {
  ConnectProxy proxy;
  const auto client = make_client(through(proxy.address(), "<-loopback>;*.escola;127.0.0.*"));
  EXPECT_EQ(client->translate(kText, "pt"), translated(kText));
  EXPECT_EQ(proxy.tunnels(), 0);
  EXPECT_EQ(service_.request_count(), 1u);
}

TEST_F(ProxyClientTest, AnswersBasicWithTheCredentialsInTheAddress) {
  ConnectProxy proxy({.credentials = "aluno:s3nha"});
  const auto client = make_client(through("aluno:s3nha@" + proxy.address()));
  EXPECT_EQ(client->translate(kText, "pt"), translated(kText));
  EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(ProxyClientTest, AProxyThatAsksWhoTheUserIsFailsAtOnce) {
  ConnectProxy proxy({.credentials = "aluno:s3nha"});
  struct Row {
    std::string address;
    std::string reason;
  };
  const std::string shown = proxy.address();
  for (const Row& row : {
           Row{shown, "o proxy da rede (" + shown + ") exige uma senha que o programa não tem"},
           Row{"aluno:errada@" + shown, "o proxy da rede (" + shown +
                                            ") recusou o usuário e a senha que estão no seu "
                                            "endereço"},
       }) {
    SCOPED_TRACE(row.address);
    const auto client = make_client(through(row.address));
    const int refused_before = proxy.refusals();
    EXPECT_EQ(failure_of([&] { client->translate(kText, "pt"); }), row.reason);
    // No new try, no other endpoint: the password would not come.
    EXPECT_TRUE(pauses_.empty());
    EXPECT_GT(proxy.refusals(), refused_before);
  }
  EXPECT_EQ(proxy.tunnels(), 0);
  EXPECT_EQ(service_.request_count(), 0u);
}

// Some proxies close the connection after each 407 without saying they
// will (no "Connection: close"): the credentials must reach them on a new
// connection, and the reason says they were refused only if they did.
TEST_F(ProxyClientTest, AProxyThatClosesAfterAskingGetsTheCredentialsOnANewConnection) {
  ConnectProxy proxy({.credentials = "aluno:s3nha", .close_after_407 = true});
  const auto client = make_client(through("aluno:s3nha@" + proxy.address()));
  EXPECT_EQ(client->translate(kText, "pt"), translated(kText));
  EXPECT_EQ(client->translate("Good night.", "pt"), translated("Good night."));
  EXPECT_EQ(proxy.tunnels(), 1);
  EXPECT_EQ(service_.request_count(), 2u);
  // A new client, a new connection: Basic at once.
  const int refused_before = proxy.refusals();
  EXPECT_EQ(make_client(through("aluno:s3nha@" + proxy.address()))->translate(kText, "pt"),
            translated(kText));
  EXPECT_EQ(proxy.tunnels(), 2);
  EXPECT_EQ(proxy.refusals(), refused_before + 1);
}

TEST_F(ProxyClientTest, CredentialsAreSaidRefusedOnlyWhenTheProxyHadThem) {
  const std::string words = "o usuário e a senha que estão no seu endereço";
  struct Row {
    std::string name;
    ConnectProxy::Options proxy;
    std::string reason;  // after "o proxy da rede (HOST:PORT) "
    bool credentials_seen;
  };
  for (const Row& row : {
           Row{"closes after its 407",
               {.credentials = "aluno:s3nha", .close_after_407 = true},
               "recusou " + words,
               true},
           Row{"asks for a login libcurl cannot give",
               {.credentials = "aluno:s3nha", .challenge = "Mystery realm=\"rede\""},
               "não chegou a receber " + words,
               false},
           Row{"asks for it and closes",
               {.credentials = "aluno:s3nha",
               .challenge = "Mystery realm=\"rede\"",
               .close_after_407 = true},
               "não chegou a receber " + words,
               false},
       }) {
    SCOPED_TRACE(row.name);
    ConnectProxy proxy(row.proxy);
    const auto client = make_client(through("aluno:errada@" + proxy.address()));
    EXPECT_EQ(failure_of([&] { client->translate(kText, "pt"); }),
              "o proxy da rede (" + proxy.address() + ") " + row.reason);
    EXPECT_EQ(proxy.credentials_seen() > 0, row.credentials_seen);
    EXPECT_GT(proxy.refusals(), 0);
    EXPECT_EQ(proxy.tunnels(), 0);
  }
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(service_.request_count(), 0u);
}

#ifdef _WIN32
// An https:// proxy, its own certificate trusted through Windows' store as
// the service's is (and checked with the same options).
TEST_F(ProxyClientTest, GoesThroughAnHttpsProxysTunnel) {
  ConnectProxy proxy;
  const test::TlsFront front(proxy.port());
  const test::WindowsRootCertificate trusted(front.certificate_der());
  const auto client = make_client(through("https://127.0.0.1:" + std::to_string(front.port())));
  EXPECT_EQ(client->translate(kText, "pt"), translated(kText));
  EXPECT_EQ(proxy.tunnels(), 1);
  EXPECT_EQ(service_.request_count(), 1u);
}
#endif

TEST_F(ProxyClientTest, AProxyThatCannotBeReachedIsANetworkFailureNamingIt) {
  std::string address;
  {
    const ConnectProxy gone;
    address = gone.address();
  }
  const auto client = make_client(through(address));
  EXPECT_EQ(failure_of([&] { client->translate(kText, "pt"); }),
            "sem conexão com o proxy da rede (" + address + ")");
  // Tried again as any failure of the network is.
  EXPECT_EQ(pauses_, (std::vector<std::chrono::milliseconds>{1s, 3s, 7s}));
  EXPECT_EQ(service_.request_count(), 0u);
}

#ifndef _WIN32
TEST_F(ProxyClientTest, AProxyThatDoesNotAnswerIsNamed) {
  const test::FullBacklogListener silent;  // connecting to it times out
  const std::string address = silent.base_url().substr(std::string_view("http://").size());
  GoogleTranslatorOptions client_options = through(address);
  client_options.connect_timeout = 300ms;
  EXPECT_EQ(failure_of([&] { make_client(client_options)->translate(kText, "pt"); }),
            "o proxy da rede (" + address + ") não respondeu a tempo");
  EXPECT_EQ(service_.request_count(), 0u);
}
#endif

TEST_F(ProxyClientTest, AServiceFailingBehindAKeptTunnelIsNotTheProxys) {
  ConnectProxy proxy;
  GoogleTranslatorOptions client_options = through(proxy.address());
  client_options.retry_pauses = {};  // the one try, on the tunnel kept alive
  client_options.request_timeout = 1s;
  struct Row {
    Fault fault;
    std::string reason;
  };
  for (const Row& row : {Row{Fault::of(Fault::Kind::kHang), test::kTimedOut},
                         Row{Fault::of(Fault::Kind::kDropConnection), test::kNoConnection}}) {
    service_.clear_faults();
    const auto client = make_client(client_options);
    EXPECT_EQ(client->translate(kText, "pt"), translated(kText));
    service_.fail_endpoint(FakeEndpoint::kDictChromeEx, row.fault);
    EXPECT_EQ(failure_of([&] { client->translate(kText, "pt"); }), row.reason);
    service_.release_hangs();
  }
}

TEST_F(ProxyClientTest, ABatchThroughAProxyWithoutThePasswordWritesNothing) {
  ConnectProxy proxy({.credentials = "aluno:s3nha"});
  test::TempFolder folder;
  folder.write("Filme.srt", "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n");
  folder.write("notas.txt", "não é legenda");
  const test::FolderSnapshot before = test::snapshot(folder.path());
  RealFileSystem file_system;
  test::RecordingLog log;
  int contador_tarefas = 0;

  translate_folder(Context{log, file_system, google_translator_factory(through(proxy.address())),
                           contador_tarefas},
                   folder.path());

  EXPECT_EQ(log.text(),
            test::failure_line("Filme.srt", "o proxy da rede (" + proxy.address() +
                                                ") exige uma senha que o programa não tem"));
  EXPECT_EQ(test::unexpected_changes(before, test::snapshot(folder.path())), "");
  EXPECT_EQ(contador_tarefas, 0);
}

// libcurl's proxy variables, as a test sets them, each put back as it was
// when the test ends.
class ProxyVariables {
 public:
  ProxyVariables() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value == nullptr ? std::nullopt : std::optional<std::string>(value));
      put(name, std::nullopt);
    }
  }
  ~ProxyVariables() {
    for (const auto& [name, value] : saved_) put(name, value);
  }
  ProxyVariables(const ProxyVariables&) = delete;
  ProxyVariables& operator=(const ProxyVariables&) = delete;

  void set(const std::string& name, const std::string& value) { put(name, value); }

 private:
  static void put(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // Windows' own environment too, where libcurl reads it; "" unsets.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
#endif
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Runs `body` where it may change the environment: on Linux in a child
// process, for the environment is no one's to change while other threads
// may read it; on Windows, whose environment takes a lock, in this one.
std::string apart(const std::function<std::string()>& body) {
#ifdef _WIN32
  return body();
#else
  return test::run_in_child(body);
#endif
}

// A route from the environment: libcurl reads https_proxy and no_proxy
// itself, and this computer's own names never go through the proxy. The
// service is over HTTPS (on Linux with a certificate nobody trusts: the
// handshake fails once it reached it); a host that is not this computer's,
// which cannot be resolved, is the service too for the proxy.
TEST(EnvironmentProxyClientTest, TunnelsThroughHttpsProxyWhileLoopbackStaysDirect) {
  struct Row {
    std::string name;
    bool named_host;  // else the service's own 127.0.0.1
    std::vector<std::pair<std::string, std::string>> no_proxy;
    std::string tunnels;
    std::string outcome;  // empty: not judged
  };
#ifdef _WIN32
  const std::string direct_to_the_service = test::fake_translate(kText, "pt");
#else
  const std::string direct_to_the_service =
      "não foi possível confirmar a identidade do serviço de tradução (certificado inválido)";
#endif
  for (const Row& row : {
           Row{"a host elsewhere", true, {}, "servico.invalid", ""},
           Row{"this computer", false, {}, "", direct_to_the_service},
           Row{"a host elsewhere in no_proxy",
               true,
               {{"no_proxy", "intranet,servico.invalid"}},
               "",
               test::kNoConnection},
           Row{"NO_PROXY=*", true, {{"NO_PROXY", "*"}}, "", test::kNoConnection},
       }) {
    SCOPED_TRACE(row.name);
    const std::string seen = apart([&row] {
      test::FakeTranslateService::Options https;
      https.tls = true;
      const test::TrustedFakeService service(https);
      ConnectProxy::Options to_the_service;
      to_the_service.other_hosts_port = service.port();
      const ConnectProxy proxy(to_the_service);
      const std::string port = std::to_string(service.port());
      ProxyVariables variables;
      variables.set("https_proxy", "http://" + proxy.address());
      for (const auto& [name, value] : row.no_proxy) variables.set(name, value);

      GoogleTranslatorOptions options;  // the system's proxy
      options.googleapis_base =
          row.named_host ? "https://servico.invalid:" + port : service.base_url();
      options.clients5_base = options.googleapis_base;
      options.retry_pauses = {};
      std::string outcome;
      try {
        outcome = GoogleTranslator(options).translate(kText, "pt");
      } catch (const Failure& failure) {
        outcome = failure.what();
      }
      std::string tunnels;
      for (const std::string& target : proxy.tunnel_targets()) {
        tunnels += (tunnels.empty() ? "" : " ") +
                   (target == "servico.invalid:" + port ? "servico.invalid" : target);
      }
      return tunnels.append("\n").append(outcome);
    });
    const std::size_t end = seen.find('\n');
    EXPECT_EQ(seen.substr(0, end), row.tunnels);
    if (!row.outcome.empty()) {
      EXPECT_EQ(seen.substr(end + 1), row.outcome);
    }
  }
}

// Counts the findings for each base address; shared with the helper
// threads that find.
struct Findings {
  std::mutex mutex;
  std::condition_variable counted;
  std::map<std::string, int> count;
  // Each finding waits for this before it answers.
  std::shared_future<void> go;

  void add(const std::string& base_url) {
    const std::lock_guard<std::mutex> lock(mutex);
    ++count[base_url];
    counted.notify_all();
  }
};

TEST_F(ProxyClientTest, FindsEachHostsRouteOncePerRun) {
  auto findings = std::make_shared<Findings>();
  GoogleTranslatorOptions client_options = options();
  // A second fake for the second host.
  const test::TrustedFakeService clients5;
  client_options.clients5_base = clients5.base_url();
  client_options.find_proxy = [findings](const std::string& base_url) {
    findings->add(base_url);
    return direct_route();
  };
  service_.fail_host(test::FakeHost::kGoogleapis, Fault::http_status(429));
  const TranslatorFactory factory = google_translator_factory(client_options);
  for (int file = 0; file < 3; ++file)
    EXPECT_EQ(factory()->translate(kText, "pt"), translated(kText));

  const std::lock_guard<std::mutex> lock(findings->mutex);
  EXPECT_EQ(findings->count, (std::map<std::string, int>{{client_options.googleapis_base, 1},
                                                         {client_options.clients5_base, 1}}));
}

TEST_F(ProxyClientTest, AStopWhileTheRouteIsFoundLeavesAtOnceAndRemembersNothing) {
  auto findings = std::make_shared<Findings>();
  std::promise<void> let_go;
  findings->go = let_go.get_future().share();
  GoogleTranslatorOptions client_options = options();
  client_options.find_proxy = [findings](const std::string& base_url) {
    findings->add(base_url);
    findings->go.wait();
    return direct_route();
  };
  std::stop_source stop;
  client_options.stop = stop.get_token();
  const std::string& base = client_options.googleapis_base;
  std::jthread stopper([&] {
    std::unique_lock<std::mutex> lock(findings->mutex);
    findings->counted.wait(lock, [&] { return findings->count[base] == 1; });
    stop.request_stop();
  });

  // The finding blocks until after the stop has left.
  EXPECT_THROW(google_translator_factory(client_options)()->translate(kText, "pt"), BatchStopped);
  let_go.set_value();
  EXPECT_EQ(service_.request_count(), 0u);
  stopper.join();

  // Nothing was remembered: a client of the same run finds the route again
  // (this one is not stopped).
  client_options.stop = {};
  const TranslatorFactory factory = google_translator_factory(client_options);
  EXPECT_EQ(factory()->translate(kText, "pt"), translated(kText));
  const std::lock_guard<std::mutex> lock(findings->mutex);
  EXPECT_EQ(findings->count[base], 2);
}

TEST_F(ProxyClientTest, ADiscoveryWithNoAnswerInTimeGoesDirectForTheRestOfTheRun) {
  auto findings = std::make_shared<Findings>();
  std::promise<void> let_go;
  findings->go = let_go.get_future().share();
  GoogleTranslatorOptions client_options = options();
  const test::TrustedFakeService clients5;
  client_options.clients5_base = clients5.base_url();
  // A setup script whose server takes the connection and never answers.
  client_options.find_proxy = [findings](const std::string& base_url) {
    findings->add(base_url);
    findings->go.wait();
    return direct_route();
  };
  client_options.proxy_discovery_limit = 300ms;
  service_.fail_host(test::FakeHost::kGoogleapis, Fault::http_status(429));
  const TranslatorFactory factory = google_translator_factory(client_options);

  const auto began = std::chrono::steady_clock::now();
  for (int file = 0; file < 3; ++file) {
    EXPECT_EQ(factory()->translate(kText, "pt"), translated(kText));
  }
  const auto waited = std::chrono::steady_clock::now() - began;
  let_go.set_value();

  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 3s) << "the discovery was waited for more than once";
  EXPECT_EQ(clients5.request_count(), 3u) << "every file reached the service directly";
  const std::lock_guard<std::mutex> lock(findings->mutex);
  EXPECT_EQ(findings->count, (std::map<std::string, int>{{client_options.googleapis_base, 1}}))
      << "the other host was never asked for";
}

// When the direct way fails too, the reason says why it was taken.
struct DirectFailure {
  const char* name;
  bool discovery_answers;
  bool reason_names_the_script;
};

class ProxyDiscoveryReasonTest : public ProxyClientTest,
                                 public ::testing::WithParamInterface<DirectFailure> {};

TEST_P(ProxyDiscoveryReasonTest, NamesTheScriptOnlyWhenItDidNotAnswer) {
  auto go = std::make_shared<std::promise<void>>();
  GoogleTranslatorOptions client_options = options();
  // Nothing listens there: no connection.
  client_options.googleapis_base = "http://127.0.0.1:1";
  client_options.clients5_base = "http://127.0.0.1:1";
  client_options.find_proxy = [answers = GetParam().discovery_answers,
                               done = go->get_future().share()](const std::string&) {
    if (!answers) done.wait();
    return direct_route();
  };
  client_options.proxy_discovery_limit = 200ms;

  const std::string reason =
      failure_of([&] { GoogleTranslator(client_options).translate(kText, "pt"); });
  go->set_value();

  EXPECT_THAT(reason, ::testing::StartsWith("sem conexão com o serviço de tradução"));
  EXPECT_EQ(
      reason.find("o script de configuração do proxy da rede não respondeu") != std::string::npos,
      GetParam().reason_names_the_script)
      << reason;
}

INSTANTIATE_TEST_SUITE_P(Discoveries, ProxyDiscoveryReasonTest,
                         ::testing::Values(DirectFailure{"Answered", true, false},
                                           DirectFailure{"Unanswered", false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tradutor
