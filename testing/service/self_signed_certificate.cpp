#include "testing/service/self_signed_certificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace tradutor::test {
namespace {

void check(bool ok) {
  if (!ok) throw std::runtime_error("could not make a self-signed certificate");
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate()
    : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free),
      certificate_(X509_new(), &X509_free) {
  check(key_ != nullptr && certificate_ != nullptr);
  X509* cert = certificate_.get();
  check(X509_set_version(cert, 2) == 1);
  // A serial number of its own, as an issuer gives each certificate: a
  // certificate store tells two certificates of one issuer by it (Windows'
  // store finds "the same" certificate by issuer and serial number).
  const std::unique_ptr<BIGNUM, void (*)(BIGNUM*)> serial(BN_new(), &BN_free);
  check(serial != nullptr && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1);
  check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr);
  check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr);
  check(X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600) != nullptr);
  check(X509_set_pubkey(cert, key_.get()) == 1);
  X509_NAME* name = X509_get_subject_name(cert);
  const auto* common_name = reinterpret_cast<const unsigned char*>("127.0.0.1");
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, common_name, -1, -1, 0) == 1);
  check(X509_set_issuer_name(cert, name) == 1);
  check(X509_sign(cert, key_.get(), EVP_sha256()) > 0);
}

std::string SelfSignedCertificate::der() const {
  const int size = i2d_X509(certificate_.get(), nullptr);
  check(size > 0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  check(i2d_X509(certificate_.get(), &out) == size);
  return bytes;
}

}  // namespace tradutor::test
