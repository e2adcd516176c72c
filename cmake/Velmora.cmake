# Helpers shared by every folder: warnings, sanitizers, and the four kinds of targets
# (internal library, deliverable or module with a fixed file name, program, test).

function(velmora_compile_settings)
  add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # GCC 12 optimising sees overlapping copies in std::string's operator+ that cannot happen
  # (its bug 105329); the warning fires on plain `"a" + std::string(...)`.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(VELMORA_WERROR)
    add_compile_options(-Werror)
  endif()
  if(VELMORA_SANITIZE)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${flags})
    add_link_options(${flags})
  endif()
  if(VELMORA_TSAN)
    set(flags -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${flags})
    add_link_options(${flags})
  endif()
  # Shared libraries must not hide unresolved symbols until they are loaded.
  add_link_options(LINKER:--no-undefined)
endfunction()

# A module the player loads by file name: "TQSPlayer.so", "PlugIns/PlayList.ui", ...
#   velmora_module(target FILE_NAME TQSPlayer.so [SUBDIR PlugIns] SOURCES ... LIBRARIES ...)
# Like every program and library of the program directory it carries its version note, which
# the updater's "Version" policy reads (cmake/VelmoraVersionNote.cmake).
function(velmora_module target)
  cmake_parse_arguments(ARG "" "FILE_NAME;SUBDIR" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  get_filename_component(base "${ARG_FILE_NAME}" NAME_WLE)
  get_filename_component(extension "${ARG_FILE_NAME}" LAST_EXT)
  set(output_dir "${VELMORA_DIST_DIR}")
  set(rpath "$ORIGIN")
  if(ARG_SUBDIR)
    set(output_dir "${VELMORA_DIST_DIR}/${ARG_SUBDIR}")
    set(rpath "$ORIGIN/..")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${extension}"
    LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
    INSTALL_RPATH "${rpath}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  velmora_version_note(${target})
endfunction()

# A GoogleTest executable, one per library, registered with CTest.
#   velmora_test(target SOURCES ... LIBRARIES ... [LABELS unit] [ENVIRONMENT VAR=value ...]
#                [TIMEOUT s] [RESOURCE_LOCK name])
function(velmora_test target)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${target} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${VELMORA_DIST_DIR}")
  target_compile_definitions(${target} PRIVATE
    VELMORA_DIST_DIR="${VELMORA_DIST_DIR}"
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests")
  # CTest cannot hand a list of variables to discovered tests, so the test's own main sets
  # them (tests/support/test_main.cpp): the given ones, then the defaults.
  string(REPLACE ";" "\\n" environment "${ARG_ENVIRONMENT}")
  target_compile_definitions(${target} PRIVATE VELMORA_TEST_ENVIRONMENT="${environment}")
  # Tests that share something never run at the same time: real-window tests share one display's
  # pointer, keyboard focus and windows; RESOURCE_LOCK names another shared thing.
  set(lock "")
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  elseif("gui" IN_LIST ARG_LABELS)
    set(lock RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ${lock})
endfunction()

# A fuzz target: a file defining LLVMFuzzerTestOneInput, linked with our small mutation driver
# (GCC has no libFuzzer). CTest runs it for a bounded number of inputs under the sanitizers.
#   velmora_fuzz(target SOURCES ... LIBRARIES ... [SEEDS file-or-dir ...] [RUNS n])
function(velmora_fuzz target)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "RUNS" "SOURCES;LIBRARIES;SEEDS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  add_executable(${target} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/fuzz/driver.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${VELMORA_DIST_DIR}")
  add_test(NAME ${target} COMMAND ${target} --runs=${ARG_RUNS} ${ARG_SEEDS})
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 600 ENVIRONMENT "VELMORA_TRACE=")
endfunction()

include(VelmoraVersionNote)
