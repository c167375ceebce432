# Libraries, tests and benchmarks gather their sources from their folders, so adding a file needs no edit here.

# qx_library(target folder [deps...]): a static library of every .cpp below folder; an interface library while the
# folder holds no sources yet, so later subsystems can already name it.
function(qx_library target folder)
  # links.MatchIncludes compares the folder's includes with the links.
  set_property(GLOBAL APPEND PROPERTY QX_LINKED_FOLDERS "${target}|${folder}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(sources)
    qx_unity_batches(${target} sources LIBRARY)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# qx_test_headers(): the precompiled header every test program shares, made once per build folder. Each test file
# still pays for loading it and for the templates its use instantiates, but not for compiling it once per program.
# GoogleMock stays out: no test uses it, and a bigger header costs every test file its loading time; the two
# standard headers it brought along stay, since test files may have come to lean on them.
function(qx_test_headers)
  if(TARGET qx_test_headers)
    return()
  endif()
  add_library(qx_test_headers OBJECT "${CMAKE_SOURCE_DIR}/tests/support/TestHeaders.cpp")
  target_link_libraries(qx_test_headers PRIVATE GTest::gtest)
  target_include_directories(qx_test_headers PRIVATE "${CMAKE_SOURCE_DIR}")
  # Compiled as the test programs are (position-independent executable code), not as a library, or the compiler
  # refuses the header in them.
  set_target_properties(qx_test_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(qx_test_headers PRIVATE -fPIE)
  # The same warning options as the test programs, so that one header serves them all.
  if(QX_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(qx_test_headers PRIVATE
                           "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds;-Wno-error=stringop-overflow>")
  endif()
  # Named through the include path, not by its full path: the generated header then reads the same in every clone,
  # and so does everything compiled with it, which the compiler cache compares.
  target_precompile_headers(qx_test_headers PRIVATE <gtest/gtest.h> <algorithm> <cmath> <tests/support/TestData.h>)
  qx_test_code_optimize(qx_test_headers)
endfunction()

# qx_test_code_optimize(target): in an optimised build, the test programs' and fuzz drivers' own code may be compiled
# at the level QX_TEST_CODE_OPTIMIZE names (e.g. -O1) while the libraries they test stay as the build type says:
# what the optimised run is there to catch lives in the library code, and the test files' templates cost the most
# compile time of the tree at -O3. The precompiled header goes with them, or the test files could not load it.
function(qx_test_code_optimize target)
  if(QX_TEST_CODE_OPTIMIZE)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${QX_TEST_CODE_OPTIMIZE}>")
  endif()
endfunction()

# qx_unity_batches(target sources_var [LIBRARY]): with QX_UNITY_BATCH above 1, replaces the test files in sources_var by
# generated files that each include up to that many of them. A test file's own cost is small beside the precompiled
# header it loads and the GoogleTest templates it instantiates, which a batch pays once. Test files define their
# helpers in unnamed namespaces, and their support headers in the tests' own namespaces, under names that other test
# files and headers also use: two files share a batch only when no name defined at file scope (a function, variable,
# type, alias or macro, read from the lines that start in the first column) by one of them or by a test header it
# includes is defined by a different file or header of the other. A header that opens a namespace `testing` inside
# ours hides GoogleTest's from what follows it, so only files that include it go with it. A file that still does not
# go with others is named in QX_UNITY_ALONE. The generated files name the test files from the source folder through
# the include path, so they read the same in every clone and the compiler cache serves them across folders.
#
# With LIBRARY the files are a library's sources, batched the same way (a batch compiles in about half the time of
# its files one by one, since each file spends most of its time on the headers and templates the others share). Their
# own helpers live in unnamed namespaces inside the system's namespace, where a header's name of the same spelling,
# included by another file of the batch, would also be found: a file's own names must not be defined by another file
# or by any header of the source tree that another file includes (read through the headers' own includes), and files
# go together only with the same using-directives at file scope. Editing one file recompiles its batch;
# QX_UNITY_BATCH=1 compiles every file alone.
function(qx_unity_names file out_var)
  set(library OFF)
  if("LIBRARY" IN_LIST ARGN)
    set(library ON)
  endif()
  file(STRINGS "${file}" lines REGEX "^[A-Za-z_#]")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace qx::testing")
      list(APPEND names "namespace testing")
    elseif(line MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|INSTANTIATE_|REGISTER_|namespace|using namespace|template|#include|#if|#endif|#else|#pragma)")
      continue()
    elseif(line MATCHES "^#define ([A-Za-z_0-9]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum) ([A-Za-z_0-9]+)")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^using ([A-Za-z_0-9]+) *=")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(library AND line MATCHES "^(struct|class|union) [A-Za-z_0-9]+;")
      # A declaration ahead of a type's definition elsewhere.
      continue()
    elseif(library AND line MATCHES "^using ([A-Za-z_0-9]+::)+([A-Za-z_0-9]+);")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(library AND line MATCHES "([A-Za-z_0-9:~]+) *([(={[;])")
      # A library file defines its classes' members (Class::name) and operators, which cannot clash with another
      # file's names; two files defining the same member or operator would not link, batched or not.
      set(name "${CMAKE_MATCH_1}")
      set(after "${CMAKE_MATCH_2}")
      if(NOT name MATCHES "::|^operator$")
        list(APPEND names "${name}")
      endif()
      # Several variables defined on one line.
      if(after STREQUAL "=")
        string(REGEX MATCHALL ", *[A-Za-z_0-9]+ *=[^=]" more "${line}")
        foreach(item IN LISTS more)
          string(REGEX REPLACE "^, *([A-Za-z_0-9]+).*" "\\1" item "${item}")
          list(APPEND names "${item}")
        endforeach()
      endif()
    elseif(line MATCHES "([A-Za-z_0-9]+) *[(={[;]")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# qx_unity_header_defs(file out_var): each name defined at file scope by a header of the source tree that file
# includes, directly or through other headers.
function(qx_unity_header_defs file out_var)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" includes REGEX "^#include \"")
  set(defs "")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(EXISTS "${dir}/${header}")
      set(found "${dir}/${header}")
    elseif(EXISTS "${CMAKE_SOURCE_DIR}/${header}")
      set(found "${CMAKE_SOURCE_DIR}/${header}")
    else()
      continue()
    endif()
    file(RELATIVE_PATH found_relative "${CMAKE_SOURCE_DIR}" "${found}")
    string(MAKE_C_IDENTIFIER "${found_relative}" key)
    get_property(known GLOBAL PROPERTY QX_UNITY_HEADER_${key} SET)
    if(NOT known)
      # Set before reading further, so that headers including each other end.
      set_property(GLOBAL PROPERTY QX_UNITY_HEADER_${key} "")
      qx_unity_names("${found}" names LIBRARY)
      qx_unity_header_defs("${found}" nested)
      list(APPEND names ${nested})
      list(REMOVE_DUPLICATES names)
      set_property(GLOBAL PROPERTY QX_UNITY_HEADER_${key} "${names}")
    endif()
    get_property(names GLOBAL PROPERTY QX_UNITY_HEADER_${key})
    list(APPEND defs ${names})
  endforeach()
  list(REMOVE_DUPLICATES defs)
  set(${out_var} ${defs} PARENT_SCOPE)
endfunction()

function(qx_unity_batches target sources_var)
  set(sources ${${sources_var}})
  set(library "")
  if("LIBRARY" IN_LIST ARGN)
    set(library LIBRARY)
  endif()
  if(QX_UNITY_BATCH LESS 2)
    return()
  endif()
  set(kept "")
  set(batches 0)
  foreach(source ${sources})
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
    if(relative IN_LIST QX_UNITY_ALONE)
      list(APPEND kept "${source}")
      continue()
    endif()
    if(library)
      # A library file's headers are shared by design: names that they, or the headers they include, define go
      # with any other header's names (their definer is "*"), but not with another file's own name of that spelling;
      # a file's own definition of what its headers declare is theirs.
      qx_unity_header_defs("${source}" declared)
      set(defs ${declared})
      list(TRANSFORM defs APPEND "@*")
      qx_unity_names("${source}" own LIBRARY)
      foreach(name IN LISTS own)
        if(NOT name IN_LIST declared)
          list(APPEND defs "${name}@${relative}")
        endif()
      endforeach()
      # A using-directive at file scope reaches the files after it in the batch: only files with the same ones
      # share a batch.
      file(STRINGS "${source}" usings REGEX "^using namespace ")
      list(SORT usings)
      string(REPLACE ";" "," usings "${usings}")
      string(REGEX REPLACE "[^A-Za-z_0-9,]" "_" usings "${usings}")
      list(APPEND defs "using directives@none${usings}")
    else()
      # Every name with the file that defines it: the test file itself or a test header it includes.
      qx_unity_names("${source}" own)
      set(defs "")
      foreach(name IN LISTS own)
        list(APPEND defs "${name}@${relative}")
      endforeach()
    endif()
    get_filename_component(dir "${source}" DIRECTORY)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      set(found "")
      if(EXISTS "${dir}/${header}")
        set(found "${dir}/${header}")
      elseif(EXISTS "${CMAKE_SOURCE_DIR}/${header}")
        set(found "${CMAKE_SOURCE_DIR}/${header}")
      endif()
      if(found)
        file(RELATIVE_PATH found_relative "${CMAKE_SOURCE_DIR}" "${found}")
        if(found_relative MATCHES "^tests/")
          qx_unity_names("${found}" header_names)
          foreach(name IN LISTS header_names)
            list(APPEND defs "${name}@${found_relative}")
          endforeach()
        endif()
      endif()
    endforeach()
    if(NOT defs MATCHES "namespace testing@")
      list(APPEND defs "namespace testing@GoogleTest")
    endif()
    # The first batch that is not full and where no name is defined elsewhere takes the file.
    set(placed -1)
    if(batches GREATER 0)
      math(EXPR last "${batches} - 1")
      foreach(b RANGE ${last})
        list(LENGTH batch_${b}_files count)
        if(count GREATER_EQUAL QX_UNITY_BATCH)
          continue()
        endif()
        set(clash OFF)
        foreach(def IN LISTS defs)
          string(REGEX REPLACE "@.*" "" name "${def}")
          string(REGEX REPLACE ".*@" "" definer "${def}")
          string(MAKE_C_IDENTIFIER "${name}" key)
          if(DEFINED batch_${b}_def_${key} AND NOT batch_${b}_def_${key} STREQUAL definer)
            set(clash ON)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(placed ${b})
          break()
        endif()
      endforeach()
    endif()
    if(placed EQUAL -1)
      set(placed ${batches})
      math(EXPR batches "${batches} + 1")
      set(batch_${placed}_files "")
    endif()
    list(APPEND batch_${placed}_files "${relative}")
    foreach(def IN LISTS defs)
      string(REGEX REPLACE "@.*" "" name "${def}")
      string(REGEX REPLACE ".*@" "" definer "${def}")
      string(MAKE_C_IDENTIFIER "${name}" key)
      set(batch_${placed}_def_${key} "${definer}")
    endforeach()
  endforeach()
  if(batches GREATER 0)
    math(EXPR last "${batches} - 1")
    foreach(b RANGE ${last})
      list(LENGTH batch_${b}_files count)
      if(count EQUAL 1)
        list(APPEND kept "${CMAKE_SOURCE_DIR}/${batch_${b}_files}")
        continue()
      endif()
      set(content "// Generated by qx_unity_batches: test files compiled as one.\n")
      if(library)
        set(content "// Generated by qx_unity_batches: library files compiled as one.\n")
      endif()
      foreach(file IN LISTS batch_${b}_files)
        string(APPEND content "#include \"${file}\"\n")
      endforeach()
      set(unity "${CMAKE_BINARY_DIR}/unity/${target}_${b}.cpp")
      file(CONFIGURE OUTPUT "${unity}" CONTENT "${content}")
      list(APPEND kept "${unity}")
    endforeach()
  endif()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# qx_test(target folder libs... [SHARDS n] [ALONE suite...] [COST seconds]): one GoogleTest executable of every .cpp
# below folder, when there is any. CTest runs each of its tests in a process of its own, or with QX_TEST_PROGRAMS the
# whole program as one test (then the tests share a process, and a shuffled order shows those that lean on what
# another left behind). Starting a sanitizer program costs about half a second, more than most tests take, so with
# QX_TEST_PROGRAMS a long program runs in SHARDS parts side by side under the sanitizers (each part a process, the
# tests dealt out in turn); each ALONE suite runs as a test of its own, and COST (the program's rough seconds under
# the sanitizers) lets CTest start the long ones first, so that no long test is left running alone at the end.
function(qx_test target folder)
  cmake_parse_arguments(T "" "SHARDS;COST" "ALONE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  qx_unity_batches(${target} sources)
  add_executable(${target} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/TestData.cpp")
  target_link_libraries(${target} PRIVATE ${T_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  # When optimising, g++ 12 also reports out-of-bounds copies inside the standard library's inlined string code
  # where tests join temporaries and literals, which cannot happen; in the tests those two stay warnings.
  if(QX_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
                           "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds;-Wno-error=stringop-overflow>")
  endif()
  # GoogleTest's headers are compiled once for all test programs (qx_test_headers). The data folder is found when the
  # tests run (tests/support/TestData.h, included with them), so no compile command names the clone's folder.
  qx_test_headers()
  target_precompile_headers(${target} REUSE_FROM qx_test_headers)
  qx_test_code_optimize(${target})
  # Linked at a fixed address: a position-independent test program carries a relocation for every pointer in its
  # data (under the sanitizers some two million, mostly their own check records), which the loader applies at every
  # start, and CTest starts a test program once per test.
  target_link_options(${target} PRIVATE -no-pie)
  if(QX_TEST_PROGRAMS)
    qx_program_tests(${target} "${T_SHARDS}" "${T_COST}" ${T_ALONE})
  else()
    gtest_discover_tests(${target} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}" DISCOVERY_TIMEOUT 60
                         PROPERTIES PROCESSORS ${QX_TEST_SLOTS})
  endif()
endfunction()

# The CTest entries of a whole test program (see qx_test). The optimised run keeps each program in one process but
# for its ALONE suites, so that its shuffled order can put any two of its tests one after the other.
function(qx_program_tests target shards cost)
  set(alone ${ARGN})
  if(NOT shards OR NOT QX_SANITIZE)
    set(shards 1)
  endif()
  if(NOT cost)
    set(cost 10)
  endif()
  set(rest "")
  foreach(suite ${alone})
    add_test(NAME ${target}.${suite} COMMAND ${target} --gtest_filter=${suite}.* WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    # A suite runs alone because it is long: it starts before every part. The long suites are display tours, which
    # spend most of their time waiting for a window to hold still: one CTest slot (see qx_weigh_tests).
    set_tests_properties(${target}.${suite} PROPERTIES COST 1000 PROCESSORS 1)
    string(APPEND rest ":${suite}.*")
  endforeach()
  set(filter "")
  if(rest)
    string(SUBSTRING "${rest}" 1 -1 rest)
    set(filter "--gtest_filter=-${rest}")
  endif()
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} ${filter} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    set_tests_properties(${target} PROPERTIES COST ${cost})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  math(EXPR part_cost "${cost} / ${shards}")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}.part${number}of${shards})
    add_test(NAME ${name} COMMAND ${target} ${filter} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    set_tests_properties(${name} PROPERTIES COST ${part_cost}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# CTest's slots: a test that computes takes QX_TEST_SLOTS of them, a display tour (an ALONE suite) one, and
# scripts/test gives CTest QX_TEST_SLOTS slots a core and two more. So as many computing tests run as there are
# cores, and the tours, which mostly wait for a window to hold still, run beside them instead of each holding a core
# while it waits. qx_weigh_tests, called at the end of each folder's CMakeLists.txt that adds tests, gives every test
# of that folder not weighed yet (the checks, the fuzz runs) its QX_TEST_SLOTS.
set(QX_TEST_SLOTS 2)
function(qx_weigh_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} PROCESSORS slots)
    if(NOT slots)
      set_tests_properties(${test} PROPERTIES PROCESSORS ${QX_TEST_SLOTS})
    endif()
  endforeach()
endfunction()

# qx_bench(target folder libs...): one Google Benchmark executable of every .cpp below folder.
function(qx_bench target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
  target_precompile_headers(${target} PRIVATE <benchmark/benchmark.h>)
endfunction()

# qx_fuzz(name LIBS libs... SEEDS files... [RUNS n] [DICT file]): a fuzz target fuzz/<name>.cpp. Its seeds are the
# files named and every file in fuzz/seeds/<name>/ (inputs found by earlier campaigns). In the plain build the target
# links the plain mutation driver and CTest runs it over its seeds and n mutated inputs; with QX_LIBFUZZER it links
# libFuzzer and CTest replays the seeds, then fuzzes n more inputs from them with the dictionary. scripts/fuzz reads
# the list of targets written into the build folder (fuzz/targets.txt) to run its campaigns.
function(qx_fuzz name)
  cmake_parse_arguments(F "" "RUNS;DICT" "LIBS;SEEDS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 2000)
  endif()
  file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/seeds/${name}/*")
  set(seeds ${F_SEEDS} ${found})
  add_executable(fuzz_${name} "${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp")
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  qx_test_code_optimize(fuzz_${name})
  if(QX_LIBFUZZER)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    # libFuzzer fuzzes directories: the seeds are copied into one under the build folder.
    set(seed_dir "${CMAKE_BINARY_DIR}/fuzz/seeds/${name}")
    file(REMOVE_RECURSE "${seed_dir}")
    file(MAKE_DIRECTORY "${seed_dir}")
    file(COPY ${seeds} DESTINATION "${seed_dir}")
    set(dict_option "")
    if(F_DICT)
      set(dict_option "-dict=${F_DICT}")
    endif()
    file(APPEND "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "${name}\t${seed_dir}\t${F_DICT}\n")
    if(QX_TESTS)
      add_test(NAME fuzz.${name}.seeds COMMAND fuzz_${name} ${seeds})
      # A fresh working corpus each run, so that one run's finds do not change the next.
      set(work "${CMAKE_BINARY_DIR}/fuzz/work/${name}")
      add_test(NAME fuzz.${name}
               COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\"" run "${work}"
                       $<TARGET_FILE:fuzz_${name}> -runs=${F_RUNS} -seed=1 ${dict_option} "${work}" "${seed_dir}")
    endif()
  else()
    target_link_libraries(fuzz_${name} PRIVATE qx_fuzz_driver)
    if(QX_TESTS)
      add_test(NAME fuzz.${name} COMMAND fuzz_${name} --runs ${F_RUNS} ${seeds})
    endif()
  endif()
endfunction()
