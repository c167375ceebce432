# The discard check's own test: a small tree whose discards each say why (passes) and one where two do not (fails on
# exactly those lines).
# Run by CTest: cmake -DSOURCE_DIR=<clone> -DPYTHON3=<python3> -P tests/discards/CheckDiscardsTest.cmake

foreach(var SOURCE_DIR PYTHON3)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
include("${SOURCE_DIR}/tests/support/CheckScriptCases.cmake")
set(tree "${SOURCE_DIR}/tests/data/discards/tree")

# files | passes | lines the output must hold, separated by ^
qx_check_script_cases("${SOURCE_DIR}/cmake/CheckDiscards.py" "${tree}"
    "scene/Explained.cpp|1|discards: all 5 say why"
    "scene/Silent.cpp|0|scene/Silent.cpp:4: a discarded answer without a comment saying why^scene/Silent.cpp:6: a discarded answer without a comment saying why^2 of 3 discards say no reason")
