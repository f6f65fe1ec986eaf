// Windows only: the client trusts a service through Windows' certificate
// store (libcurl on Schannel, CURLSSLOPT_NATIVE_CA), as a Windows user's
// program does; the tests trust the fake service by adding its certificate
// to the current user's root store for the test (testing/service/trusted_fake_service.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "google/google_client.h"
#include "testing/service/fake_translate_service.h"
#include "testing/service/windows_root_certificate.h"

namespace tradutor {
namespace {

using test::FakeTranslateService;
using test::windows_trusts_server_certificate;
using test::WindowsRootCertificate;

FakeTranslateService::Options over_https() {
  FakeTranslateService::Options options;
  options.tls = true;
  return options;
}

// Whether Windows trusts the certificate for `host` within a few seconds.
// Trust lasts while the certificate is in the store; under a heavy load of
// tests changing the store at once, wine's chain engine was seen to read
// the store without it now and then (once in 120 runs, eight at a time).
bool trusted_soon(const std::string& der, const std::wstring& host) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!windows_trusts_server_certificate(der, host)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// What the tests rely on: Windows itself trusts the fake's certificate for
// 127.0.0.1 while, and only while, it is in the store.
TEST(WindowsCertificateStoreTest, TrustsTheFakeOnlyWhileItsCertificateIsAmongTheRoots) {
  FakeTranslateService service(over_https());
  const std::string der = service.certificate_der();
  ASSERT_FALSE(der.empty());

  EXPECT_FALSE(windows_trusts_server_certificate(der, L"127.0.0.1"));
  {
    const WindowsRootCertificate trusted(der);
    EXPECT_TRUE(trusted_soon(der, L"127.0.0.1"));
    EXPECT_FALSE(windows_trusts_server_certificate(der, L"translate.googleapis.com"));
  }
  EXPECT_FALSE(windows_trusts_server_certificate(der, L"127.0.0.1"));
}

TEST(WindowsCertificateStoreTest, TheClientTranslatesOverHttpsWhenTheStoreTrustsTheService) {
  FakeTranslateService service(over_https());
  const WindowsRootCertificate trusted(service.certificate_der());
  GoogleTranslatorOptions options;
  options.googleapis_base = service.base_url();
  options.clients5_base = service.base_url();
  GoogleTranslator client(options);

  EXPECT_EQ(client.translate("Hello, my friend.", "pt"), "Olá, meu amigo.");
  EXPECT_EQ(client.translate("Good morning.", "pt"), "Bom dia.");
  ASSERT_EQ(service.request_count(), 2u);
  EXPECT_EQ(service.connections(), 1);
  for (const auto& request : service.requests()) EXPECT_EQ(request.method, "POST");
}

}  // namespace
}  // namespace tradutor
