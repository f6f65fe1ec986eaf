// The real client through a proxy: a local CONNECT proxy of the tests' own
// (testing/connect_proxy.h) in front of the fake service (over HTTPS on
// Windows), the route found from Windows-style manual settings by the proxy
// choice. "<-loopback>" lets the fake's own 127.0.0.1 go through the proxy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "google/google_client.h"
#include "google/proxy_choice.h"
#include "google/proxy_target.h"
#include "testing/connect_proxy.h"
#include "testing/fake_translation.h"
#include "testing/folder_snapshot.h"
#include "testing/google_client_fixture.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/service_reasons.h"
#include "testing/temp_folder.h"
#include "testing/trusted_fake_service.h"
#include "translation/batch_stopped.h"
#include "translation/folder_batch.h"
#include "translation/real_file_system.h"

#ifndef _WIN32
#include "testing/full_backlog_listener.h"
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
