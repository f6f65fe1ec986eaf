#include "testing/service/windows_root_certificate.h"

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

// Tests in several processes use the store at once, and wine keeps a
// registry store as registry keys, one per certificate:
//  - it writes a store's changes back to the registry as they are
//    committed, and a change committed while another process commits one
//    can fail ("a registry key marked for deletion");
//  - it reads a store by walking those keys by their index, so a key that
//    another process removes meanwhile moves the rest down by one, and the
//    walk misses one of them (a certificate just added, found untrusted).
// So each change with its commit, and each reading of the store, is made
// while no other test process makes one.
class StoreLock {
 public:
  StoreLock() : mutex_(CreateMutexW(nullptr, FALSE, L"tradutor-srt-tests-root-store")) {
    if (mutex_ != nullptr) WaitForSingleObject(mutex_, INFINITE);
  }
  ~StoreLock() {
    if (mutex_ == nullptr) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  HANDLE mutex_;
};

HCERTSTORE open_root_store() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
}

}  // namespace

WindowsRootCertificate::WindowsRootCertificate(std::string_view der) : added_(nullptr) {
  const StoreLock lock;
  // Opening the store reads it.
  const HCERTSTORE store = open_root_store();
  if (store == nullptr) fail("cannot open the current user's root certificate store");
  PCCERT_CONTEXT added = nullptr;
  // Wine keeps a change to a registry store to itself until it is
  // committed (a removal is lost even when the store is closed); Windows
  // writes it at once. Both are committed here.
  const bool committed =
      CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, bytes_of(der), size_of(der),
                                       CERT_STORE_ADD_NEW, &added) &&
      CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr);
  const DWORD error = GetLastError();
  // The certificate's context outlives its store's handle.
  CertCloseStore(store, 0);
  added_ = added;
  if (!committed) {
    release();
    SetLastError(error);
    fail("cannot add the certificate to the root certificate store");
  }
}

WindowsRootCertificate::~WindowsRootCertificate() { release(); }

void WindowsRootCertificate::release() noexcept {
  const auto added = static_cast<PCCERT_CONTEXT>(added_);
  if (added == nullptr) return;
  const StoreLock lock;
  // Wine's commit writes back every certificate its store holds: one that
  // another test removed since that store was read would be put back. So
  // the certificate is removed through the store as it is now, read anew.
  if (const HCERTSTORE now = open_root_store(); now != nullptr) {
    // Deleting frees the context it is given: the store's own copy.
    if (const PCCERT_CONTEXT held = CertFindCertificateInStore(now, X509_ASN_ENCODING, 0,
                                                               CERT_FIND_EXISTING, added, nullptr);
        held != nullptr) {
      CertDeleteCertificateFromStore(held);
    }
    CertControlStore(now, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    CertCloseStore(now, 0);
  }
  CertFreeCertificateContext(added);
  added_ = nullptr;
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
  // The engine reads the store when it is made, and the chain is built from
  // what it read.
  const StoreLock lock;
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
