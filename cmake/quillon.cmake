# Helpers shared by every component's CMakeLists.txt.

# quillon_add_tests(<name> LABEL <unit|integration> SOURCES ... LIBS ...)
# One GoogleTest executable per component; each test case becomes a ctest
# test carrying the given label.
function(quillon_add_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 120)
endfunction()

# quillon_add_fuzzer(<name> SOURCES ... LIBS ... [CORPUS dir] [OPTIONS file])
# With QUILLON_FUZZ the target is a libFuzzer program; its OPTIONS file
# (libFuzzer flags, one a line, "#" starts a comment) is copied beside it as
# <name>.options for scripts/fuzz.  Otherwise it is linked with a small driver
# that feeds it every file of its seed corpus, and that run is a ctest test,
# so the targets keep building and their seeds keep passing.  Every target is
# listed, with its corpus, in the global property QUILLON_FUZZERS.
function(quillon_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;OPTIONS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QUILLON_FUZZERS "${name}=${ARG_CORPUS}")
  if(QUILLON_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(ARG_OPTIONS)
      configure_file(${ARG_OPTIONS} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}.options COPYONLY)
    endif()
  else()
    target_link_libraries(${name} PRIVATE quillon_fuzz_driver)
    if(ARG_CORPUS)
      add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
      set_tests_properties(fuzz.${name} PROPERTIES LABELS unit TIMEOUT 120)
    endif()
  endif()
endfunction()

# quillon_add_subfolders()
# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so each component keeps its simulated server, benchmarks and fuzz targets in
# a folder of its own (sim/gateway/, bench/pulo/ ...).
function(quillon_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quillon_add_benchmark(<name> SOURCES ... LIBS ...)
# A Google Benchmark program.  Benchmarks are built with everything else so
# they keep compiling, but they are not tests: their timings depend on the
# machine.  Run one by hand, e.g. build/default/bin/ini_bench.
function(quillon_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quillon_add_core(<comp> SOURCES ...)
# A deliverable's code as the object library <comp>_core, built with hidden
# visibility, with its public headers in <comp>/include/<comp>/ and its
# private ones beside the sources; and the INTERFACE target <comp>_internals
# that the component's own tests, fuzz targets and benchmarks link to reach
# both.  An object library reached through another target brings no objects,
# so <comp>_internals hands them on as sources.  The caller links the core's
# own dependencies, and builds the shared library or program over it.
function(quillon_add_core comp)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${comp}_core OBJECT ${ARG_SOURCES})
  target_include_directories(${comp}_core
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${comp}_core PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  add_library(${comp}_internals INTERFACE)
  target_include_directories(${comp}_internals INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${comp}_internals INTERFACE ${comp}_core)
  target_sources(${comp}_internals INTERFACE $<TARGET_OBJECTS:${comp}_core>)
endfunction()

# quillon_c_exports_only(<target>)
# A deliverable's shared library offers only its extern "C" exports.  Hidden
# visibility keeps our own code in; what it cannot hide are instances of
# standard-library templates over standard types, which take namespace std's
# default visibility.  The version script makes every C++ name local.
function(quillon_c_exports_only target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/c_exports_only.map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
