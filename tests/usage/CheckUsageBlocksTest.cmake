# The usage-block check's own test: a small tree whose headers name what it declares (passes) and what it does not
# (fails on exactly those names).
# Run by CTest: cmake -DSOURCE_DIR=<clone> -DPYTHON3=<python3> -P tests/usage/CheckUsageBlocksTest.cmake

foreach(var SOURCE_DIR PYTHON3)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
set(tree "${SOURCE_DIR}/tests/data/usage/tree")

# headers | passes | lines the output must hold, separated by ^
set(cases
    "lib/Reader.h^lib/Good.h|1|usage blocks: 2 headers' blocks name only what is declared"
    "lib/Bad.h|0|lib/Bad.h:5: the usage block names the function 'readEverything'^lib/Bad.h:6: the usage block names the type 'Parser'^lib/Bad.h:7: the usage block compares what 'readAll' answers, a ReadError, with 0^3 names in usage blocks")

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 headers)
  list(GET parts 1 passes)
  list(GET parts 2 wanted)
  string(REPLACE "^" ";" headers "${headers}")
  string(REPLACE "^" ";" wanted "${wanted}")
  execute_process(COMMAND "${PYTHON3}" "${SOURCE_DIR}/cmake/CheckUsageBlocks.py" "${tree}" ${headers}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(passes AND NOT result EQUAL 0)
    string(APPEND failed "${headers}: the check failed:\n${text}\n")
  elseif(NOT passes AND result EQUAL 0)
    string(APPEND failed "${headers}: the check passed:\n${text}\n")
  endif()
  foreach(line IN LISTS wanted)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      string(APPEND failed "${headers}: the output lacks '${line}':\n${text}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
