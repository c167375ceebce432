# The layer check's own test: it runs cmake/CheckLayers.cmake over small trees and tables under tests/data/layers and
# compares what the check prints with what it should print, byte for byte. Each case's tree and table break the
# rules in every way the check knows (an upward folder, a library above, an angle-bracket include of the tree, a bare
# name, a folder outside the table, a new top folder, a placed folder with no code, a stale exception), and hold
# what it must let through (lower folders and libraries, system headers, an outside folder, a build folder, a used
# exception).
# Run by CTest: cmake -DSOURCE_DIR=<clone> -P tests/layers/CheckLayersTest.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(data "${SOURCE_DIR}/tests/data/layers")

# tree | table | expected output
set(cases
    "tree|tree/Layers.txt|expected-tree.txt"
    "tree|bad-table.txt|expected-bad-table.txt")

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 tree)
  list(GET parts 1 table)
  list(GET parts 2 expectedFile)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${data}/${tree}" "-DTABLE=${data}/${table}"
                          -P "${SOURCE_DIR}/cmake/CheckLayers.cmake"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # Where the check stops and which folder the data sits in vary from clone to clone.
  string(REGEX REPLACE "CMake Error at [^\n]*CheckLayers.cmake:[0-9]+ \\(message\\):"
                       "CMake Error at CheckLayers.cmake:" err "${err}")
  string(REPLACE "${data}/" "" err "${err}")
  file(READ "${data}/${expectedFile}" expected)
  if(result EQUAL 0)
    string(APPEND failed "${table}: the check passed\n")
  elseif(NOT "${out}${err}" STREQUAL expected)
    string(APPEND failed "${table}: the check printed\n${out}${err}\ninstead of\n${expected}\n")
  endif()
endforeach()
if(failed)
  message("${failed}")
  message(FATAL_ERROR "The layer check does not report as it should (above).")
endif()
