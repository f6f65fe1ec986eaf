/*
 * Builds the fake translation service with platform-specific options: on Windows, TLS is forced on
 * before the options reach the base constructor.
 */
#include "testing/service/trusted_fake_service.h"

#include <utility>

namespace tradutor::test {
namespace {

FakeTranslateService::Options served_as_here(FakeTranslateService::Options options) {
#ifdef _WIN32
  options.tls = true;
#endif
  return options;
}

}  // namespace

TrustedFakeService::TrustedFakeService() : TrustedFakeService(Options()) {}

TrustedFakeService::TrustedFakeService(Options options)
    : FakeTranslateService(served_as_here(std::move(options))) {}

}  // namespace tradutor::test
