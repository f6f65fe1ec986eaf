// WindowsRootCertificate: while it lives, a certificate is one of the
// current user's trusted root authorities in Windows' certificate store, so
// that the program's HTTPS client (Schannel, with Windows' own store) trusts
// a local fake service as a Windows user's program trusts the real one.
// Windows only; for tests under wine, whose store is the test prefix's
// registry (a real Windows asks the user before it adds a root authority).
#pragma once

#include <string>
#include <string_view>

namespace tradutor::test {

class WindowsRootCertificate {
 public:
  // Adds the certificate (DER bytes); throws std::runtime_error when Windows
  // refuses it, or already holds it.
  explicit WindowsRootCertificate(std::string_view der);
  // Removes it.
  ~WindowsRootCertificate();
  WindowsRootCertificate(const WindowsRootCertificate&) = delete;
  WindowsRootCertificate& operator=(const WindowsRootCertificate&) = delete;

 private:
  // Removes the certificate, if added.
  void release() noexcept;

  const void* added_;  // PCCERT_CONTEXT
};

// Whether Windows' own chain engine and its TLS server policy accept the
// certificate (DER bytes) for `host`, as Schannel checks a server on a real
// Windows: a chain to a trusted root, in its validity, for that name.
bool windows_trusts_server_certificate(std::string_view der, const std::wstring& host);

}  // namespace tradutor::test
