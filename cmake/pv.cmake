# How a folder declares what it builds:
#
#   pv_library(pv_foo SOURCES a.cpp b.cpp DEPS pv_bar PRIVATE_DEPS CURL::libcurl [UNITY])
#   pv_tests(pv_foo_tests SOURCES tests/a_test.cpp DEPS pv_foo)
#   pv_benchmark(pv_foo_bench SOURCES bench/a_bench.cpp DEPS pv_foo)
#   pv_fuzz(pv_foo_fuzz SOURCES fuzz/a_fuzz.cpp CORPUS fuzz/corpus DEPS pv_foo)
#
# Every target includes from the repository root, so headers are named by their path
# ("engine/foundation/string.h", "platform/include/kernel32.h").
# Benchmarks are never part of the default build; run them by hand
# (cmake --build --preset dev --target pv_foo_bench).
# A fuzz target is a libFuzzer executable under the fuzz preset; in every other build it
# is a test that replays its committed seed corpus.

add_library(pv_defaults INTERFACE)
target_include_directories(pv_defaults INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(pv_defaults INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)

function(_pv_unity target)
  if(PV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

function(pv_library name)
  cmake_parse_arguments(ARG "UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC pv_defaults ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_UNITY)
    _pv_unity(${name})
  endif()
endfunction()

# Executables of the product (the setup program, the platform's stand-in programs).
function(pv_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pv_defaults ${ARG_DEPS})
endfunction()

function(pv_tests name)
  if(NOT PV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pv_defaults pv_test_support GTest::gmock GTest::gtest_main ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM pv_gtest_pch)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()

function(pv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pv_defaults benchmark::benchmark_main ${ARG_DEPS})
endfunction()

function(pv_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "pv_fuzz(${name}): a fuzz target needs a committed seed corpus (CORPUS)")
  endif()
  get_filename_component(corpus ${ARG_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(PV_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pv_defaults ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(PV_BUILD_TESTS)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pv_defaults pv_fuzz_replay ${ARG_DEPS})
    add_test(NAME ${name}.corpus COMMAND ${name} ${corpus})
  endif()
endfunction()
