// The TLS fronts the Windows tests reach their fake service through: HTTPS
// with the certificate the front names, the server's bytes both ways, and
// a close that leaves nothing open. Checked on Linux, with OpenSSL's client.
#include "testing/service/tls_front.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "testing/service/fake_translate_service.h"
#include "testing/service/loopback_sockets.h"
#include "testing/service/tls_front_host.h"

namespace tradutor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRequest = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t&q=Hello";

using Certificate = std::unique_ptr<X509, void (*)(X509*)>;

// The certificate of these DER bytes; throws when they are none.
Certificate certificate_of(const std::string& der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  Certificate certificate(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free);
  if (certificate == nullptr) throw std::runtime_error("not a certificate");
  return certificate;
}

// A client of the front that trusts its certificate alone, and checks that
// it names 127.0.0.1.
std::unique_ptr<httplib::SSLClient> client_trusting(const TlsFront& front) {
  auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", front.port());
  const Certificate certificate = certificate_of(front.certificate_der());
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr || X509_STORE_add_cert(store, certificate.get()) != 1) {
    throw std::runtime_error("cannot trust the front's certificate");
  }
  client->set_ca_cert_store(store);
  client->enable_server_certificate_verification(true);
  client->set_keep_alive(true);
  client->set_read_timeout(10, 0);
  return client;
}

class TlsFrontTest : public ::testing::Test {
 protected:
  TlsFrontHost host_;
  FakeTranslateService service_;
};

TEST_F(TlsFrontTest, ServesTheServerOverHttpsWithTheCertificateItNames) {
  TlsFront front(service_.port(), host_.port());
  ASSERT_FALSE(front.certificate_der().empty());
  ASSERT_NE(front.port(), service_.port());

  auto client = client_trusting(front);
  for (const char* text : {"Hello", "Good morning."}) {
    const auto result = client->Post("/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t",
                                     std::string("q=") + httplib::detail::encode_query_param(text),
                                     "application/x-www-form-urlencoded");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
  }
  ASSERT_EQ(service_.request_count(), 2u);
  EXPECT_EQ(service_.requests()[1].q, "Good morning.");
  // One TLS connection, one connection to the server.
  EXPECT_EQ(service_.connections(), 1);
}

// The certificate's serial number, in hexadecimal.
std::string serial_of(const std::string& der) {
  const Certificate certificate = certificate_of(der);
  const std::unique_ptr<BIGNUM, void (*)(BIGNUM*)> serial(
      ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate.get()), nullptr), &BN_free);
  if (serial == nullptr) throw std::runtime_error("no serial number");
  char* hex = BN_bn2hex(serial.get());
  std::string text = hex == nullptr ? "" : hex;
  OPENSSL_free(hex);
  return text;
}

TEST_F(TlsFrontTest, EachFrontHasACertificateOfItsOwn) {
  TlsFront first(service_.port(), host_.port());
  TlsFront second(service_.port(), host_.port());
  EXPECT_NE(first.certificate_der(), second.certificate_der());
  // Of one issuer, "127.0.0.1": a certificate store tells them apart by
  // their serial numbers (Windows' store does, under wine too).
  EXPECT_NE(serial_of(first.certificate_der()), serial_of(second.certificate_der()));
  EXPECT_NE(first.port(), second.port());
}

TEST_F(TlsFrontTest, AConnectionTheServerDropsDropsForTheClient) {
  service_.fail_request(1, Fault::of(Fault::Kind::kDropConnection));
  TlsFront front(service_.port(), host_.port());
  auto client = client_trusting(front);

  EXPECT_FALSE(client->Get(kRequest));
  const auto again = client->Get(kRequest);
  ASSERT_TRUE(again) << httplib::to_string(again.error());
  EXPECT_EQ(again->status, 200);
}

TEST_F(TlsFrontTest, CloseEndsTheConnectionsItHoldsAndItsPort) {
  service_.fail_request(1, Fault::of(Fault::Kind::kHang));
  TlsFront front(service_.port(), host_.port());
  auto client = client_trusting(front);
  auto hanging = std::async(std::launch::async, [&client] { return bool(client->Get(kRequest)); });
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (service_.hanging() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(service_.hanging(), 1);

  const int port = front.port();
  front.close();
  // The request ends long before the hang would (30 s), with no answer.
  ASSERT_EQ(hanging.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(hanging.get());
  const sockets::Socket refused = sockets::connect_to_loopback(port);
  EXPECT_EQ(refused, sockets::kNoSocket);
  if (refused != sockets::kNoSocket) sockets::close_socket(refused);
  front.close();  // idempotent
}

TEST(TlsFrontHostlessTest, FailsWhenNoHostIsThere) {
  int port = 0;
  const sockets::Socket listener = sockets::listen_on_loopback(port);
  ASSERT_NE(listener, sockets::kNoSocket);
  sockets::close_socket(listener);  // a port nobody listens on
  EXPECT_THROW(TlsFront(80, port), std::runtime_error);

  ::unsetenv(kTlsFrontVariable);
  EXPECT_THROW(TlsFront{80}, std::runtime_error);
}

}  // namespace
}  // namespace tradutor::test
