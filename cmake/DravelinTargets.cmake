# Helpers that give every target of the project the same flags.
#
#   dravelin_engine_library(name SOURCES...)   a static library of the engine:
#                                              plain C++20, never linked to Qt
#   dravelin_qt_library(name SOURCES...)       a static library of the Qt side
#   dravelin_test(name SOURCES... LIBS... [ENVIRONMENT var=value]
#                 [FIXTURES name...])         a GoogleTest program run by CTest
#   dravelin_fuzz_target(name SOURCES... LIBS...)
#                                              a libFuzzer target; in the test
#                                              build a replay program whose corpus
#                                              (fuzz/corpus/<name>) CTest runs

# Designated initializers leave the entries they do not name null on purpose.
set(DRAVELIN_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(DRAVELIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The libFuzzer build instruments every library too, so that the engine code
# the targets drive is covered by the sanitizers and guides the fuzzer; as in
# the test build, undefined behaviour stops the run, so the fuzzer keeps the
# input as a finding.
if(DRAVELIN_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every engine library is listed here, so that the build checks can find
# them all (tests/build: no engine library links Qt).
set_property(GLOBAL PROPERTY DRAVELIN_ENGINE_LIBS "")

function(dravelin_engine_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${DRAVELIN_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY DRAVELIN_ENGINE_LIBS ${name})
endfunction()

function(dravelin_qt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${DRAVELIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

function(dravelin_test name)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${DRAVELIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The discovered tests' properties pass through a generated script that
  # flattens list values, so every property here holds one value: the extra
  # variable goes in as an environment modification of its own.
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_ENVIRONMENT)
    string(REPLACE "=" "=set:" modification "${ARG_ENVIRONMENT}")
    list(APPEND properties ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

function(dravelin_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(DRAVELIN_LIBFUZZER)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${DRAVELIN_WARNINGS} -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  elseif(DRAVELIN_TESTS)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_compile_options(${name} PRIVATE ${DRAVELIN_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    add_test(NAME fuzz.${name}
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
endfunction()
