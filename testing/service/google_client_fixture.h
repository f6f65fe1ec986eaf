// A test fixture for the Google client: a fake service started and stopped
// around each test (over HTTPS on Windows), clients pointed at it, and the
// retry pauses recorded instead of waited out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "google/google_client.h"
#include "testing/service/fake_translate_service.h"
#include "testing/service/trusted_fake_service.h"
#include "translation/interfaces.h"

namespace tradutor {

class GoogleClientFixture : public ::testing::Test {
 protected:
  using Fault = ::tradutor::test::Fault;
  using FakeEndpoint = ::tradutor::test::FakeEndpoint;
  using FakeTranslateService = ::tradutor::test::FakeTranslateService;

  // Both hosts at the fake; the default time-outs and retry pauses.
  GoogleTranslatorOptions options() {
    GoogleTranslatorOptions options;
    options.googleapis_base = service_.base_url();
    options.clients5_base = service_.base_url();
    options.pause = [this](std::chrono::milliseconds pause) { pauses_.push_back(pause); };
    return options;
  }
  std::unique_ptr<GoogleTranslator> make_client() { return make_client(options()); }
  std::unique_ptr<GoogleTranslator> make_client(GoogleTranslatorOptions client_options) {
    return std::make_unique<GoogleTranslator>(std::move(client_options));
  }

  // The endpoints of the requests so far, in order.
  std::vector<FakeEndpoint> endpoints() const {
    std::vector<FakeEndpoint> hit;
    for (const auto& request : service_.requests()) hit.push_back(request.endpoint);
    return hit;
  }

  // Declared first, so that it outlives every client of a test. On Windows
  // it serves HTTPS, trusted through Windows' certificate store.
  ::tradutor::test::TrustedFakeService service_;
  std::vector<std::chrono::milliseconds> pauses_;
};

// The reason of the Failure that `call` throws; a test failure when it
// throws none.
template <typename Call>
std::string failure_of(Call&& call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.what();
  }
  ADD_FAILURE() << "no Failure was thrown";
  return {};
}

}  // namespace tradutor
