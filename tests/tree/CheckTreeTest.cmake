# The tree check's own test: a list of files that breaks each of its rules, and one that keeps them.
# Run by CTest: cmake -DSOURCE_DIR=<clone> -DWORK=<scratch folder> -P tests/tree/CheckTreeTest.cmake

foreach(var SOURCE_DIR WORK)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}")

# list | passes | lines the output must hold, separated by ^
set(cases
    "10 README.md^10 CONTRIBUTING.md^10 CMakeLists.txt^10 .gitignore^2000000 tests/data/modelio/big.obj^1048576 scene/Big.inc|1|tree: 6 files, none out of place"
    "68176 m1.png^10 b3^1048577 examples/hello.ktp^2000000 tests/data/a.obj|0|m1.png: a file at the top^b3: a file at the top^examples/hello.ktp: 1024 KB, over the 1 MB")

set(failed "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 files)
  list(GET parts 1 passes)
  list(GET parts 2 wanted)
  string(REPLACE "^" "\n" files "${files}")
  string(REPLACE "^" ";" wanted "${wanted}")
  math(EXPR n "${n} + 1")
  file(WRITE "${WORK}/files-${n}.txt" "${files}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DFILES=${WORK}/files-${n}.txt"
                          -P "${SOURCE_DIR}/cmake/CheckTree.cmake"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(passes AND NOT result EQUAL 0)
    string(APPEND failed "case ${n}: the check failed:\n${text}\n")
  elseif(NOT passes AND result EQUAL 0)
    string(APPEND failed "case ${n}: the check passed:\n${text}\n")
  endif()
  foreach(line IN LISTS wanted)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      string(APPEND failed "case ${n}: the output lacks '${line}':\n${text}\n")
    endif()
  endforeach()
  # The list's other files must not be reported.
  if(NOT passes)
    foreach(quiet "tests/data/a.obj")
      string(FIND "${text}" "${quiet}:" at)
      if(NOT at EQUAL -1)
        string(APPEND failed "case ${n}: '${quiet}' is reported:\n${text}\n")
      endif()
    endforeach()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
