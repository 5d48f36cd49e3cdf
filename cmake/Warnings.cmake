# Warnings are errors in our own code; system headers are exempt.
function(bar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
  # GCC 12's optimiser raises these two falsely inside the standard library's string and
  # optional code (GCC bugs 105329, 105545); they stay warnings, not errors, in optimised builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict -Wno-error=maybe-uninitialized>)
    # In a unity batch every source but the first is an included file, where GCC takes a class
    # of a source's anonymous namespace inside one of its named classes for a header's mistake.
    if(BAR_UNITY)
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# bar_library(NAME engine_core SOURCES ... DEPS ...): one folder, one library.
function(bar_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  bar_warnings(${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES UNITY_BUILD ${BAR_UNITY})
  # The fuzz targets learn from coverage of the libraries they read with. Only the libraries are
  # instrumented: clang 14 fails to assemble coroutine-heavy tests with it under the sanitizers.
  if(BAR_FUZZ)
    target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# bar_test(NAME test_core SOURCES ... DEPS ...): a GoogleTest program registered with CTest.
# bar_test(NAME n SOURCES ... DEPS ... [LABELS ...] [NO_UNITY] [MEMFS files...]): a GoogleTest
# program. In the browser build its tests run under node on the machine's files, or with MEMFS on
# emscripten's in-memory file system (what the browser's save lives in), the files named packed
# in at the same paths.
function(bar_test)
  cmake_parse_arguments(A "NO_UNITY" "NAME" "SOURCES;DEPS;LABELS;MEMFS" ${ARGN})
  # TestEnvironment.cpp makes every test program headless.
  add_executable(${A_NAME} ${A_SOURCES} "${CMAKE_SOURCE_DIR}/tests/TestEnvironment.cpp")
  # NO_UNITY: sources that each keep file-local helpers of the same names (the scene replays' probes).
  if(NOT A_NO_UNITY)
    set_target_properties(${A_NAME} PROPERTIES UNITY_BUILD ${BAR_UNITY})
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${A_NAME} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${A_NAME} PRIVATE
    BAR_TEST_ASSET_ROOT="${BAR_ASSET_ROOT}"
    BAR_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  bar_warnings(${A_NAME})
  bar_driver_leaks(${A_NAME})
  if(EMSCRIPTEN AND DEFINED A_MEMFS)
    foreach(f IN LISTS A_MEMFS)
      target_link_options(${A_NAME} PRIVATE "SHELL:--embed-file ${f}@${f}")
    endforeach()
    target_link_options(${A_NAME} PRIVATE -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  elseif(EMSCRIPTEN)
    # Under node the tests read and write the machine's files (temporary folders, fixtures).
    target_link_options(${A_NAME} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  endif()
  # The in-memory runs of the same tests are told apart by their names.
  set(prefix "")
  if(EMSCRIPTEN AND DEFINED A_MEMFS)
    set(prefix "memfs.")
  endif()
  if(A_LABELS)
    gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${prefix}" PROPERTIES LABELS "${A_LABELS}")
  else()
    gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${prefix}")
  endif()
endfunction()

# bar_driver_leaks(target): in a sanitizer build, the leak checker forgives the GL driver's own
# allocations in this program (cmake/DriverLeaks.cpp), and only those.
function(bar_driver_leaks target)
  if(BAR_SANITIZE)
    target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/DriverLeaks.cpp")
  endif()
endfunction()
