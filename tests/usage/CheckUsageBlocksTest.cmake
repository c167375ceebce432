# The usage-block check's own test: a small tree whose headers name what it declares (passes) and what it does not
# (fails on exactly those names).
# Run by CTest: cmake -DSOURCE_DIR=<clone> -DPYTHON3=<python3> -P tests/usage/CheckUsageBlocksTest.cmake

foreach(var SOURCE_DIR PYTHON3)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
include("${SOURCE_DIR}/tests/support/CheckScriptCases.cmake")
set(tree "${SOURCE_DIR}/tests/data/usage/tree")

# headers | passes | lines the output must hold, separated by ^
qx_check_script_cases("${SOURCE_DIR}/cmake/CheckUsageBlocks.py" "${tree}"
    "lib/Reader.h^lib/Good.h|1|usage blocks: 2 headers' blocks name only what is declared"
    "lib/Bad.h|0|lib/Bad.h:5: the usage block names the function 'readEverything'^lib/Bad.h:6: the usage block names the type 'Parser'^lib/Bad.h:7: the usage block compares what 'readAll' answers, a ReadError, with 0^3 names in usage blocks")
