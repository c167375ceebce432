# The cases of a source check's own test, shared by the checks that read a small tree and name what they find: each
# case runs the check on some of the tree's files, which pass or fail, and names lines its output must hold.
#
#   include(${SOURCE_DIR}/tests/support/CheckScriptCases.cmake)
#   qx_check_script_cases("${SOURCE_DIR}/cmake/CheckX.py" "${tree}" "a.cpp^b.cpp|1|line one^line two" ...)
#
# A case is "files|passes|lines", files and lines separated by ^; any difference ends the script with all of them.

function(qx_check_script_cases script tree)
  set(failed "")
  foreach(case IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 files)
    list(GET parts 1 passes)
    list(GET parts 2 wanted)
    string(REPLACE "^" ";" files "${files}")
    string(REPLACE "^" ";" wanted "${wanted}")
    execute_process(COMMAND "${PYTHON3}" "${script}" "${tree}" ${files}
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
endfunction()
