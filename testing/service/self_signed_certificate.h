// SelfSignedCertificate: a fresh key and a certificate for "127.0.0.1" signed
// by that key alone, so that no client that checks certificates trusts it.
#pragma once

#include <openssl/types.h>

#include <memory>
#include <string>

namespace tradutor::test {

class SelfSignedCertificate {
 public:
  // Throws std::runtime_error when OpenSSL fails.
  SelfSignedCertificate();

  // Owned by this object; valid while it lives.
  X509* certificate() const { return certificate_.get(); }
  EVP_PKEY* key() const { return key_.get(); }
  // The certificate's DER bytes, the form a certificate store takes.
  std::string der() const;

 private:
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
  std::unique_ptr<X509, void (*)(X509*)> certificate_;
};

}  // namespace tradutor::test
