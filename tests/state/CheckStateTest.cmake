# The state check's own test: it compiles a small tree (tests/data/state/tree) as a library would be, two files in one
# batch and one alone, and runs cmake/CheckState.cmake over the objects with two tables. The tree keeps state at
# namespace scope, in a function, in a static member and in a thread_local, beside constants (one that needs code to
# build); the first table lists each object with its file and passes, the second leaves one out, lists one that is not
# kept and puts a shared one under a thread_local row, and must fail on exactly those.
# Run by CTest: cmake -DSOURCE_DIR=<clone> -DCXX=<compiler> -DNM=<nm> -DWORK=<scratch folder> -P tests/state/CheckStateTest.cmake

foreach(var SOURCE_DIR CXX NM WORK)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
set(data "${SOURCE_DIR}/tests/data/state")
set(tree "${data}/tree")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unity" "${WORK}/CMakeFiles/lib.dir/unity" "${WORK}/CMakeFiles/lib.dir/lib")
file(WRITE "${WORK}/unity/lib_0.cpp" "#include \"lib/Alpha.cpp\"\n#include \"lib/Beta.cpp\"\n")
set(batch "${WORK}/CMakeFiles/lib.dir/unity/lib_0.cpp.o")
set(alone "${WORK}/CMakeFiles/lib.dir/lib/Gamma.cpp.o")
foreach(pair "${WORK}/unity/lib_0.cpp|${batch}" "${tree}/lib/Gamma.cpp|${alone}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 object)
  execute_process(COMMAND "${CXX}" -std=c++20 -O2 -fPIC "-I${tree}" -c "${source}" -o "${object}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot compile ${source}: ${errors}")
  endif()
endforeach()
file(WRITE "${WORK}/objects.txt" "${batch}\n${alone}\n")

# table | passes | lines the output must hold, separated by ^
set(cases
    "table-ok.txt|1|state: 4 objects of process-wide state in 2 compiled files"
    "table-bad.txt|0|lib/Beta.cpp: keeps 'qx::Box::made', which the state table does not list^'lib/Gamma.cpp: qx::gRetired' is no longer kept: remove it from the table^lib/Alpha.cpp: 'qx::hits()::count' is listed under a thread_local row, yet every thread shares it^3 breaches of the state table")

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 table)
  list(GET parts 1 passes)
  list(GET parts 2 wanted)
  string(REPLACE "^" ";" wanted "${wanted}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" "-DBINARY_DIR=${WORK}" "-DOBJECTS=${WORK}/objects.txt"
                          "-DNM=${NM}" "-DTABLE=${data}/${table}" -DQX_STATE_PRINT=1
                          -P "${SOURCE_DIR}/cmake/CheckState.cmake"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(passes AND NOT result EQUAL 0)
    string(APPEND failed "${table}: the check failed:\n${text}\n")
  elseif(NOT passes AND result EQUAL 0)
    string(APPEND failed "${table}: the check passed:\n${text}\n")
  endif()
  foreach(line IN LISTS wanted)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      string(APPEND failed "${table}: the output lacks '${line}':\n${text}\n")
    endif()
  endforeach()
  # The constants are no state: neither the one built at start-up nor the others.
  foreach(constant kName kSides kLabels)
    string(FIND "${text}" "${constant}" at)
    if(NOT at EQUAL -1)
      string(APPEND failed "${table}: the constant ${constant} is reported as state:\n${text}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message("${failed}")
  message(FATAL_ERROR "The state check does not report what it should (above).")
endif()
message(STATUS "the state check finds each kind of state in its file and reports the table's breaches")
