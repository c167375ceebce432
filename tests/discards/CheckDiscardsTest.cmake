# The discard check's own test: a small tree whose discards each say why (passes) and one where two do not (fails on
# exactly those lines).
# Run by CTest: cmake -DSOURCE_DIR=<clone> -DPYTHON3=<python3> -P tests/discards/CheckDiscardsTest.cmake

foreach(var SOURCE_DIR PYTHON3)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
set(tree "${SOURCE_DIR}/tests/data/discards/tree")

# files | passes | lines the output must hold, separated by ^
set(cases
    "scene/Explained.cpp|1|discards: all 5 say why"
    "scene/Silent.cpp|0|scene/Silent.cpp:4: a discarded answer without a comment saying why^scene/Silent.cpp:6: a discarded answer without a comment saying why^2 of 3 discards say no reason")

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 files)
  list(GET parts 1 passes)
  list(GET parts 2 wanted)
  string(REPLACE "^" ";" files "${files}")
  string(REPLACE "^" ";" wanted "${wanted}")
  execute_process(COMMAND "${PYTHON3}" "${SOURCE_DIR}/cmake/CheckDiscards.py" "${tree}" ${files}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(passes AND NOT result EQUAL 0)
    string(APPEND failed "${files}: the check failed:\n${text}\n")
  elseif(NOT passes AND result EQUAL 0)
    string(APPEND failed "${files}: the check passed:\n${text}\n")
  endif()
  foreach(line IN LISTS wanted)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      string(APPEND failed "${files}: the output lacks '${line}':\n${text}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
