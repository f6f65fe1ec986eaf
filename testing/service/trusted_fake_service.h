// TrustedFakeService: the fake translation service as the client's tests
// meet it. On Windows it serves HTTPS, and its certificate is one of the
// current user's trusted roots in Windows' store while it lives, so every
// request goes through Schannel and the native store as a Windows user's
// program sends it. Elsewhere it serves plain HTTP (the certificate checks
// there have tests of their own, with a service nobody trusts).
#pragma once

#include "testing/service/fake_translate_service.h"
#ifdef _WIN32
#include "testing/service/windows_root_certificate.h"
#endif

namespace tradutor::test {

class TrustedFakeService : public FakeTranslateService {
 public:
  TrustedFakeService();
  // `options.tls` is set on Windows whatever it was.
  explicit TrustedFakeService(Options options);

#ifdef _WIN32
 private:
  // Made once the service runs, from the certificate it serves.
  WindowsRootCertificate trusted_{certificate_der()};
#endif
};

}  // namespace tradutor::test
