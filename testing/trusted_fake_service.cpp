/*
 * Makes a fake translation service whose options are copied into the base constructor, with TLS
 * switched on for Windows builds and left unchanged elsewhere.
 */
#include "testing/trusted_fake_service.h"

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
    : FakeTranslateService(served_as_here(options)) {}

}  // namespace tradutor::test
