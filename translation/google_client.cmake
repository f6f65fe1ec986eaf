# The Google Translate web client (libcurl + nlohmann/json), kept apart from
# the core so that the core's tests need no network library.
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)

add_library(tradutor_google STATIC
  ${CMAKE_CURRENT_LIST_DIR}/curl_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_verdict.cpp
  ${CMAKE_CURRENT_LIST_DIR}/google_answer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/google_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/white_space_edges.cpp
)
target_include_directories(tradutor_google PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tradutor_google
  PUBLIC tradutor_core
  PRIVATE CURL::libcurl nlohmann_json::nlohmann_json tradutor_warnings)

if(TRADUTOR_BUILD_TESTS)
  add_executable(tradutor_google_tests
    ${CMAKE_CURRENT_LIST_DIR}/curl_session_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange_verdict_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/google_answer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/google_client_batch_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/google_client_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/google_client_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/google_client_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/white_space_edges_test.cpp
  )
  target_link_libraries(tradutor_google_tests PRIVATE
    tradutor_google tradutor_fake_service tradutor_test_support
    CURL::libcurl tradutor_warnings GTest::gmock_main)
  if(WIN32)
    # Trust through Windows' certificate store (under wine).
    target_sources(tradutor_google_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/windows_certificate_test.cpp)
  endif()
  gtest_discover_tests(tradutor_google_tests DISCOVERY_TIMEOUT 60)
endif()
