#include "google/proxy_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tradutor {

void PrintTo(const ProxyRoute& route, std::ostream* out) {
  static constexpr const char* kSources[] = {"environment", "direct", "proxy"};
  *out << kSources[static_cast<int>(route.source)] << " proxy=\"" << route.proxy << "\" no_proxy=\""
       << route.no_proxy << "\" shown=\"" << route.shown
       << "\" credentials=" << route.with_credentials;
}

namespace {

const ProxyTarget kGoogle{"https", "translate.googleapis.com", "443"};
const ProxyTarget kIntranet{"https", "intranet", "443"};
const ProxyTarget kLoopback{"https", "127.0.0.1", "8443"};

ProxyRoute via(std::string proxy, std::string shown, bool with_credentials = false) {
  ProxyRoute route;
  route.source = ProxyRoute::Source::kProxy;
  route.proxy = std::move(proxy);
  route.shown = std::move(shown);
  route.with_credentials = with_credentials;
  return route;
}

const ProxyRoute kDirect = direct_route();
const ProxyRoute kProxyA = via("http://a:1", "a:1");
const ProxyRoute kSchool = via("http://proxy.escola:8080", "proxy.escola:8080");

struct WindowsCase {
  std::string name;
  WindowsProxySettings settings;
  ProxyTarget target;
  std::optional<std::string> script_answer;
  ProxyRoute route;
};

void PrintTo(const WindowsCase& c, std::ostream* out) { *out << c.name; }

WindowsProxySettings manual(std::string proxy, std::string bypass = {}) {
  return {false, {}, std::move(proxy), std::move(bypass)};
}
WindowsProxySettings detect(std::string proxy = {}) { return {true, {}, std::move(proxy), {}}; }
WindowsProxySettings script(std::string proxy = {}, std::string bypass = {}) {
  return {false, "http://wpad.escola/proxy.pac", std::move(proxy), std::move(bypass)};
}

class WindowsRouteTest : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsRouteTest, MapsTheSettingsOntoLibcurl) {
  const WindowsCase& c = GetParam();
  EXPECT_EQ(windows_route(c.settings, c.target, c.script_answer), c.route);
}

const std::string kSchoolProxy = "proxy.escola:8080";

INSTANTIATE_TEST_SUITE_P(
    Settings, WindowsRouteTest,
    ::testing::Values(
        WindowsCase{"NothingSetGoesDirect", {}, kGoogle, std::nullopt, kDirect},
        // The manual proxy, one for every scheme.
        WindowsCase{"OneForEveryScheme", manual(kSchoolProxy), kGoogle, std::nullopt, kSchool},
        WindowsCase{"WithoutPortIsPort80", manual("proxy.escola"), kGoogle, std::nullopt,
                    via("http://proxy.escola:80", "proxy.escola:80")},
        WindowsCase{"WithItsScheme", manual("http://proxy.escola:8080/"), kGoogle, std::nullopt,
                    kSchool},
        WindowsCase{"AnIPv6Proxy", manual("[2001:db8::1]:3128"), kGoogle, std::nullopt,
                    via("http://[2001:db8::1]:3128", "[2001:db8::1]:3128")},
        WindowsCase{"CredentialsInTheAddressAreKeptButNeverShown",
                    manual("aluno:s3nha@proxy.escola:8080"), kGoogle, std::nullopt,
                    via("http://aluno:s3nha@proxy.escola:8080", kSchoolProxy, true)},
        WindowsCase{"ABadPortIsNoProxy", manual("proxy.escola:porta"), kGoogle, std::nullopt,
                    kDirect},
        // Per scheme: only what serves HTTPS applies.
        WindowsCase{"PerSchemeTakesHttps", manual("http=a:1;https=b:2;ftp=c:3"), kGoogle,
                    std::nullopt, via("http://b:2", "b:2")},
        WindowsCase{"PerSchemeKeysInAnyCase", manual("HTTP=a:1 HTTPS=b:2"), kGoogle, std::nullopt,
                    via("http://b:2", "b:2")},
        WindowsCase{"PerSchemeWithoutHttpsGoesDirect", manual("http=a:1;ftp=c:3"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"PerSchemeFallsToSocks", manual("http=a:1;socks=s:1080"), kGoogle, std::nullopt,
                    via("socks4a://s:1080", "s:1080")},
        WindowsCase{"PerSchemeHttpsBeforeSocks", manual("socks=s:1080;https=b:2"), kGoogle,
                    std::nullopt, via("http://b:2", "b:2")},
        // The bypass list.
        WindowsCase{"BypassByName", manual(kSchoolProxy, "translate.googleapis.com"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassByWildcard", manual(kSchoolProxy, "*.escola;*.googleapis.com"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassWildcardInTheMiddle", manual(kSchoolProxy, "translate.*.com"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassOfAnotherDomain", manual(kSchoolProxy, "*.google.com; google.com"),
                    kGoogle, std::nullopt, kSchool},
        WindowsCase{"BypassLeadingDot", manual(kSchoolProxy, ".googleapis.com"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassInAnyCase", manual(kSchoolProxy, "TRANSLATE.GoogleAPIs.com"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassForTheScheme", manual(kSchoolProxy, "https://*.googleapis.com"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassForAnotherScheme", manual(kSchoolProxy, "http://*.googleapis.com"),
                    kGoogle, std::nullopt, kSchool},
        WindowsCase{"BypassForThePort", manual(kSchoolProxy, "*.googleapis.com:443"), kGoogle,
                    std::nullopt, kDirect},
        WindowsCase{"BypassForAnotherPort", manual(kSchoolProxy, "*.googleapis.com:8443"), kGoogle,
                    std::nullopt, kSchool},
        WindowsCase{"LocalTakesANameWithoutADot", manual(kSchoolProxy, "<local>"), kIntranet,
                    std::nullopt, kDirect},
        WindowsCase{"LocalLeavesANameWithADot", manual(kSchoolProxy, "<local>"), kGoogle,
                    std::nullopt, kSchool},
        WindowsCase{"LoopbackNeverThroughTheManualProxy", manual(kSchoolProxy), kLoopback,
                    std::nullopt, kDirect},
        WindowsCase{"LoopbackThroughItWhenTheListSaysSo", manual(kSchoolProxy, "<-loopback>"),
                    kLoopback, std::nullopt, kSchool},
        WindowsCase{"ABypassListAloneGoesDirect", manual({}, "*.escola"), kGoogle, std::nullopt,
                    kDirect},
        // Auto-detection and the setup script; a usable answer counts first.
        WindowsCase{"DetectedDirectBeforeTheManualProxy", detect(kSchoolProxy), kGoogle, "DIRECT",
                    kDirect},
        WindowsCase{"NoWpadFallsToTheManualProxy", detect(kSchoolProxy), kGoogle, std::nullopt,
                    kSchool},
        WindowsCase{"NoWpadAndNoManualProxyGoesDirect", detect(), kGoogle, std::nullopt, kDirect},
        WindowsCase{"ScriptsListTakesItsFirst", script(), kGoogle, "PROXY a:1; PROXY b:2", kProxyA},
        WindowsCase{"ScriptsProxyBeforeDirect", script(), kGoogle, "PROXY a:1; DIRECT", kProxyA},
        WindowsCase{"ScriptsDirectBeforeAProxy", script(kSchoolProxy), kGoogle, "DIRECT; PROXY a:1",
                    kDirect},
        WindowsCase{"ScriptsEmptyAnswerFallsToTheManualProxy", script(kSchoolProxy), kGoogle, "",
                    kSchool},
        WindowsCase{"ScriptsUnknownEntriesAreSkipped", script(), kGoogle,
                    "QUIC q:443; PROXY ; PROXY a:1", kProxyA},
        WindowsCase{"ScriptsSocks", script(), kGoogle, "SOCKS s:1080",
                    via("socks4a://s:1080", "s:1080")},
        WindowsCase{"ScriptsSocks5", script(), kGoogle, "socks5 s:1080; PROXY a:1",
                    via("socks5h://s:1080", "s:1080")},
        WindowsCase{"ScriptsHttpsProxy", script(), kGoogle, "HTTPS h:8443",
                    via("https://h:8443", "h:8443")},
        WindowsCase{"ScriptsProxyWithoutPort", script(), kGoogle, "PROXY a",
                    via("http://a:80", "a:80")},
        WindowsCase{"ScriptsAnswerIsNotTheManualBypass", script({}, "*.googleapis.com"), kGoogle,
                    "PROXY a:1", kProxyA},
        WindowsCase{"ScriptsAnswerForLoopback", script(), kLoopback, "PROXY a:1", kProxyA},
        WindowsCase{"AnAnswerNotAskedForIsIgnored", manual(kSchoolProxy), kGoogle, "DIRECT",
                    kSchool}),
    [](const auto& row) { return row.param.name; });

struct EnvironmentCase {
  std::string name;
  std::map<std::string, std::string> variables;
  ProxyTarget target;
  std::optional<ProxyRoute> route;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

ProxyRoute from_environment(std::string proxy, std::string no_proxy, std::string shown,
                            bool with_credentials = false) {
  ProxyRoute route;
  route.source = ProxyRoute::Source::kEnvironment;
  route.proxy = std::move(proxy);
  route.no_proxy = std::move(no_proxy);
  route.shown = std::move(shown);
  route.with_credentials = with_credentials;
  return route;
}

constexpr const char* kLoopbackNames = "localhost,127.0.0.1,::1";
const ProxyTarget kPlainHttp{"http", "example.com", "80"};

class EnvironmentRouteTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentRouteTest, ReadsTheVariablesAsLibcurlDoes) {
  const EnvironmentCase& c = GetParam();
  const auto lookup = [&c](const char* name) -> std::optional<std::string> {
    const auto found = c.variables.find(name);
    if (found == c.variables.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(environment_route(c.target, lookup), c.route);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentRouteTest,
    ::testing::Values(
        EnvironmentCase{"NoneSet", {}, kGoogle, std::nullopt},
        EnvironmentCase{"HttpsProxy",
                        {{"https_proxy", "http://p:3128"}},
                        kGoogle,
                        from_environment("http://p:3128", kLoopbackNames, "p:3128")},
        EnvironmentCase{"HttpsProxyInCapitals",
                        {{"HTTPS_PROXY", "p:3128"}},
                        kGoogle,
                        from_environment("p:3128", kLoopbackNames, "p:3128")},
        EnvironmentCase{"HttpsProxyBeforeAllProxy",
                        {{"all_proxy", "http://all:1"}, {"https_proxy", "http://p:3128"}},
                        kGoogle,
                        from_environment("http://p:3128", kLoopbackNames, "p:3128")},
        EnvironmentCase{"AllProxy",
                        {{"all_proxy", "http://all:1"}},
                        kGoogle,
                        from_environment("http://all:1", kLoopbackNames, "all:1")},
        EnvironmentCase{"AllProxyInCapitals",
                        {{"ALL_PROXY", "socks5h://s:1080"}},
                        kGoogle,
                        from_environment("socks5h://s:1080", kLoopbackNames, "s:1080")},
        EnvironmentCase{"AnEmptyOneIsUnset",
                        {{"https_proxy", ""}, {"all_proxy", "http://all:1"}},
                        kGoogle,
                        from_environment("http://all:1", kLoopbackNames, "all:1")},
        EnvironmentCase{
            "HttpProxyIsNotForHttps", {{"http_proxy", "http://p:1"}}, kGoogle, std::nullopt},
        EnvironmentCase{"HttpProxyForHttp",
                        {{"http_proxy", "http://p:1"}},
                        kPlainHttp,
                        from_environment("http://p:1", kLoopbackNames, "p:1")},
        EnvironmentCase{
            "HttpProxyOnlyInLowerCase", {{"HTTP_PROXY", "http://p:1"}}, kPlainHttp, std::nullopt},
        EnvironmentCase{
            "NoProxyJoinsTheLoopbackNames",
            {{"https_proxy", "http://p:3128"}, {"no_proxy", ".escola,10.0.0.0/8"}},
            kGoogle,
            from_environment("http://p:3128", "localhost,127.0.0.1,::1,.escola,10.0.0.0/8", "")},
        EnvironmentCase{"NoProxyInCapitals",
                        {{"https_proxy", "http://p:3128"}, {"NO_PROXY", ".escola"}},
                        kGoogle,
                        from_environment("http://p:3128", "localhost,127.0.0.1,::1,.escola", "")},
        // "*" is every host only as the whole list: joined to the loopback
        // names, libcurl would read it as one more name.
        EnvironmentCase{"NoProxyStarIsEveryHost",
                        {{"https_proxy", "http://p:3128"}, {"no_proxy", "*"}},
                        kGoogle,
                        kDirect},
        EnvironmentCase{"NoProxyStarInCapitals",
                        {{"all_proxy", "socks5h://s:1080"}, {"NO_PROXY", " * "}},
                        kGoogle,
                        kDirect},
        EnvironmentCase{"NoProxyStarForPlainHttp",
                        {{"http_proxy", "http://p:1"}, {"NO_PROXY", "*"}},
                        kPlainHttp,
                        kDirect},
        EnvironmentCase{
            "NoProxyInLowerCaseComesFirst",
            {{"https_proxy", "http://p:3128"}, {"no_proxy", ".escola"}, {"NO_PROXY", "*"}},
            kGoogle,
            from_environment("http://p:3128", "localhost,127.0.0.1,::1,.escola", "")},
        EnvironmentCase{"NoProxyStarAmongOthersIsAName",
                        {{"https_proxy", "http://p:3128"}, {"no_proxy", "*,.escola"}},
                        kGoogle,
                        from_environment("http://p:3128", "localhost,127.0.0.1,::1,*,.escola", "")},
        EnvironmentCase{
            "CredentialsAreNeverShown",
            {{"https_proxy", "http://aluno:s3nha@p:3128"}},
            kGoogle,
            from_environment("http://aluno:s3nha@p:3128", kLoopbackNames, "p:3128", true)},
        EnvironmentCase{"LoopbackIsNotSentThrough",
                        {{"https_proxy", "http://p:3128"}},
                        kLoopback,
                        from_environment("http://p:3128", kLoopbackNames, "")}),
    [](const auto& row) { return row.param.name; });

struct LibproxyCase {
  std::string name;
  std::vector<std::string> answer;
  ProxyRoute route;
  // The environment libproxy answered in (none of libcurl's variables for
  // the target set, or the answer would not have been asked for).
  std::map<std::string, std::string> variables = {};
  ProxyTarget target = kGoogle;
};

void PrintTo(const LibproxyCase& c, std::ostream* out) { *out << c.name; }

class LibproxyRouteTest : public ::testing::TestWithParam<LibproxyCase> {};

TEST_P(LibproxyRouteTest, TakesTheFirstUsableEntry) {
  const LibproxyCase& c = GetParam();
  const auto lookup = [&c](const char* name) -> std::optional<std::string> {
    const auto found = c.variables.find(name);
    if (found == c.variables.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(libproxy_route(c.answer, c.target, lookup), c.route);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LibproxyRouteTest,
    ::testing::Values(
        LibproxyCase{"Direct", {"direct://"}, kDirect}, LibproxyCase{"Nothing", {}, kDirect},
        LibproxyCase{
            "HttpProxy", {"http://127.0.0.1:3128"}, via("http://127.0.0.1:3128", "127.0.0.1:3128")},
        LibproxyCase{"HttpProxyWithoutPort",
                     {"http://proxy.casa"},
                     via("http://proxy.casa:80", "proxy.casa:80")},
        LibproxyCase{"ListTakesItsFirst", {"http://a:1", "direct://"}, kProxyA},
        LibproxyCase{"Socks", {"socks://s:1080"}, via("socks5h://s:1080", "s:1080")},
        LibproxyCase{"Socks4", {"socks4://s:1080"}, via("socks4a://s:1080", "s:1080")},
        LibproxyCase{"Socks5", {"socks5://s:1080"}, via("socks5h://s:1080", "s:1080")},
        LibproxyCase{"UnusableEntriesAreSkipped", {"ftp://f:21", "garbage", "http://a:1"}, kProxyA},
        LibproxyCase{"CredentialsAreNeverShown",
                     {"http://eu:senha@a:1"},
                     via("http://eu:senha@a:1", "a:1", true)},
        // Where the desktop says nothing, libproxy answers from the
        // environment, http_proxy included for https: one rule with
        // environment_route.
        LibproxyCase{
            "HttpProxyIsNotForHttps", {"http://p:1"}, kDirect, {{"http_proxy", "http://p:1"}}},
        LibproxyCase{"HttpProxyInCapitalsIsNotForHttps",
                     {"p:1", "HTTP://P:1"},
                     kDirect,
                     {{"HTTP_PROXY", "HTTP://P:1"}}},
        LibproxyCase{"HttpProxyInCapitalsIsNotForHttp",
                     {"http://p:1"},
                     kDirect,
                     {{"HTTP_PROXY", "http://p:1"}},
                     kPlainHttp},
        LibproxyCase{"TheNextEntryCounts",
                     {"http://p:1", "http://a:1"},
                     kProxyA,
                     {{"http_proxy", "http://p:1"}}},
        LibproxyCase{"TheDesktopsOwnProxyCounts",
                     {"http://a:1"},
                     kProxyA,
                     {{"http_proxy", "http://p:1"}, {"HTTP_PROXY", "http://p:2"}}}),
    [](const auto& row) { return row.param.name; });

TEST(PacFormOfWinhttpTest, GivesWinhttpsAnswerAsAPacSays) {
  EXPECT_EQ(pac_form_of_winhttp(false, ""), "DIRECT");
  EXPECT_EQ(pac_form_of_winhttp(false, "a:1"), "DIRECT");
  EXPECT_EQ(pac_form_of_winhttp(true, "a:1"), "PROXY a:1");
  EXPECT_EQ(pac_form_of_winhttp(true, "a:1;b:2"), "PROXY a:1; PROXY b:2");
  EXPECT_EQ(pac_form_of_winhttp(true, " a:1  b:2 "), "PROXY a:1; PROXY b:2");
  EXPECT_EQ(pac_route(pac_form_of_winhttp(true, "a:1;b:2")), kProxyA);
  EXPECT_EQ(pac_route(pac_form_of_winhttp(true, "")), std::nullopt);
}

// A target's parts as "scheme host port"; nothing when there is none.
std::optional<std::string> target_parts(const std::string& url) {
  const std::optional<ProxyTarget> target = proxy_target_of(url);
  if (!target) return std::nullopt;
  return target->scheme + " " + target->host + " " + target->port;
}

TEST(ProxyTargetOfTest, ReadsTheSchemeHostAndPortInLowerCase) {
  const std::map<std::string, std::optional<std::string>> cases = {
      {"https://translate.googleapis.com", "https translate.googleapis.com 443"},
      {"HTTPS://Translate.GoogleAPIs.COM/translate_a/single?q=Oi",
       "https translate.googleapis.com 443"},
      {"http://Intranet:8080/", "http intranet 8080"},
      {"https://[2001:DB8::1]:8443", "https [2001:db8::1] 8443"},
      {"http://escola.local", "http escola.local 80"},
      {"https://127.0.0.1:8443", "https 127.0.0.1 8443"},
      {"", std::nullopt},
      {"https://", std::nullopt},
      {"https://host:porta", std::nullopt},
  };
  for (const auto& [url, parts] : cases) EXPECT_EQ(target_parts(url), parts) << url;
}

}  // namespace
}  // namespace tradutor
