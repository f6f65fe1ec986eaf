#include "testing/windows_root_certificate.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace tradutor::test {
namespace {

const BYTE* bytes_of(std::string_view der) { return reinterpret_cast<const BYTE*>(der.data()); }

DWORD size_of(std::string_view der) { return static_cast<DWORD>(der.size()); }

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + " (error " + std::to_string(GetLastError()) + ")");
}

// Tests in several processes change the store at once, and wine writes a
// store's changes back to the registry as they are committed: a change
// committed while another process commits one can fail ("a registry key
// marked for deletion"). Each change and its commit are made while no other
// test process makes one.
class StoreChangeLock {
 public:
  StoreChangeLock() : mutex_(CreateMutexW(nullptr, FALSE, L"tradutor-srt-tests-root-store")) {
    if (mutex_ != nullptr) WaitForSingleObject(mutex_, INFINITE);
  }
  ~StoreChangeLock() {
    if (mutex_ == nullptr) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  StoreChangeLock(const StoreChangeLock&) = delete;
  StoreChangeLock& operator=(const StoreChangeLock&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace

WindowsRootCertificate::WindowsRootCertificate(std::string_view der)
    : store_(
          CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT")),
      added_(nullptr) {
  if (store_ == nullptr) fail("cannot open the current user's root certificate store");
  const StoreChangeLock lock;
  PCCERT_CONTEXT added = nullptr;
  const bool stored =
      CertAddEncodedCertificateToStore(static_cast<HCERTSTORE>(store_), X509_ASN_ENCODING,
                                       bytes_of(der), size_of(der), CERT_STORE_ADD_NEW, &added);
  added_ = added;
  // Wine keeps a change to a registry store to itself until it is
  // committed (a removal is lost even when the store is closed); Windows
  // writes it at once. Both are committed here.
  if (!stored ||
      !CertControlStore(static_cast<HCERTSTORE>(store_), 0, CERT_STORE_CTRL_COMMIT, nullptr)) {
    const DWORD error = GetLastError();
    release();
    SetLastError(error);
    fail("cannot add the certificate to the root certificate store");
  }
}

WindowsRootCertificate::~WindowsRootCertificate() { release(); }

void WindowsRootCertificate::release() noexcept {
  if (const auto added = static_cast<PCCERT_CONTEXT>(added_); added != nullptr) {
    const StoreChangeLock lock;
    // Deleting frees the context it is given, so it is given a copy.
    CertDeleteCertificateFromStore(CertDuplicateCertificateContext(added));
    CertFreeCertificateContext(added);
    CertControlStore(static_cast<HCERTSTORE>(store_), 0, CERT_STORE_CTRL_COMMIT, nullptr);
  }
  CertCloseStore(static_cast<HCERTSTORE>(store_), 0);
}

bool windows_trusts_server_certificate(std::string_view der, const std::wstring& host) {
  const std::unique_ptr<const CERT_CONTEXT, decltype(&CertFreeCertificateContext)> certificate(
      CertCreateCertificateContext(X509_ASN_ENCODING, bytes_of(der), size_of(der)),
      &CertFreeCertificateContext);
  if (certificate == nullptr) fail("not a certificate");

  LPSTR server_use[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
  CERT_CHAIN_PARA chain_para{};
  chain_para.cbSize = sizeof chain_para;
  chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
  chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = server_use;
  // A chain engine of its own, made now: wine's default engine keeps the
  // roots it found when it was first used.
  // The fields of every Windows version only (wine takes no other size).
  CERT_CHAIN_ENGINE_CONFIG engine_config{};
  engine_config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, CycleDetectionModulus) + sizeof(DWORD);
  HCERTCHAINENGINE engine = nullptr;
  if (!CertCreateCertificateChainEngine(&engine_config, &engine)) {
    fail("cannot make a certificate chain engine");
  }
  const std::unique_ptr<std::remove_pointer_t<HCERTCHAINENGINE>,
                        decltype(&CertFreeCertificateChainEngine)>
      owned_engine(engine, &CertFreeCertificateChainEngine);
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(engine, certificate.get(), nullptr, certificate->hCertStore,
                               &chain_para, 0, nullptr, &chain)) {
    fail("cannot build the certificate's chain");
  }
  const std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> owned_chain(
      chain, &CertFreeCertificateChain);

  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl_para{};
  ssl_para.cbSize = sizeof ssl_para;
  ssl_para.dwAuthType = AUTHTYPE_SERVER;
  ssl_para.pwszServerName = const_cast<wchar_t*>(host.c_str());
  CERT_CHAIN_POLICY_PARA policy_para{};
  policy_para.cbSize = sizeof policy_para;
  policy_para.pvExtraPolicyPara = &ssl_para;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy_para, &status)) {
    fail("cannot check the certificate's chain");
  }
  return status.dwError == 0;
}

}  // namespace tradutor::test
