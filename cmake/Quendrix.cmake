# Libraries, tests and benchmarks gather their sources from their folders, so adding a file needs no edit here.

# qx_library(target folder [deps...]): a static library of every .cpp below folder; an interface library while the
# folder holds no sources yet, so later subsystems can already name it.
function(qx_library target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# qx_test(target folder libs...): one GoogleTest executable of every .cpp below folder, when there is any.
function(qx_test target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE QX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${target} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}" DISCOVERY_TIMEOUT 60)
endfunction()

# qx_bench(target folder libs...): one Google Benchmark executable of every .cpp below folder.
function(qx_bench target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qx_fuzz(name libs... SEEDS files...): a fuzz target fuzz/<name>.cpp run by the plain mutation driver; CTest runs
# it over its seeds for a bounded number of mutated inputs, so every reader of outside input survives it in CI.
function(qx_fuzz name)
  cmake_parse_arguments(F "" "RUNS" "LIBS;SEEDS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 2000)
  endif()
  add_executable(fuzz_${name} "${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp" "${CMAKE_SOURCE_DIR}/fuzz/PlainDriver.cpp")
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  if(QX_TESTS)
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} --runs ${F_RUNS} ${F_SEEDS})
  endif()
endfunction()
