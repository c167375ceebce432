# Fails when the top folder of the clone holds a file that is not one of the project's own (README.md,
# CONTRIBUTING.md, CMakeLists.txt and the dot files), or when a file outside tests/data is larger than 1 MB: screen
# dumps and logs belong outside the clone, and every clone carries whatever is committed for good.
#
# The files are those git tracks plus those it would add (untracked and not ignored), so a stray file fails before it
# is committed; outside a git checkout, every file of the tree but the build folders.
#
# Run by CTest: cmake -DSOURCE_DIR=<clone> [-DFILES=<list>] -P cmake/CheckTree.cmake
# FILES (for the check's own test) names one file a line, "<size in bytes> <path>", instead of reading the clone.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# A file of a megabyte is an image, a dump or a model; the test data's large files sit in tests/data with their source.
set(size_limit 1048576)
set(own_root_files README.md CONTRIBUTING.md CMakeLists.txt)

set(entries "")
if(FILES)
  file(STRINGS "${FILES}" entries)
else()
  find_package(Git QUIET)
  set(paths "")
  set(listed OFF)
  if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
    # core.quotePath off: a name outside ASCII comes out as it is, not quoted.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" -c core.quotePath=false ls-files --cached --others
                            --exclude-standard
                    OUTPUT_VARIABLE out RESULT_VARIABLE result ERROR_QUIET)
    if(result EQUAL 0)
      string(REPLACE ";" "\\;" out "${out}")
      string(REPLACE "\n" ";" paths "${out}")
      set(listed ON)
    endif()
  endif()
  if(NOT listed)
    file(GLOB_RECURSE paths LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
    list(FILTER paths EXCLUDE REGEX "^(build[^/]*|out)/")
  endif()
  foreach(path IN LISTS paths)
    # A file git tracks but the worktree has deleted is no longer there to weigh.
    if(path AND EXISTS "${SOURCE_DIR}/${path}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${path}")
      file(SIZE "${SOURCE_DIR}/${path}" size)
      list(APPEND entries "${size} ${path}")
    endif()
  endforeach()
endif()

set(failures "")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([0-9]+) (.+)$")
    continue()
  endif()
  set(size "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  if(NOT path MATCHES "/" AND NOT path MATCHES "^\\." AND NOT path IN_LIST own_root_files)
    string(APPEND failures "${path}: a file at the top of the clone that is not one of the project's own\n")
  endif()
  if(size GREATER size_limit AND NOT path MATCHES "^tests/data/")
    math(EXPR kb "${size} / 1024")
    string(APPEND failures "${path}: ${kb} KB, over the 1 MB a file outside tests/data may weigh\n")
  endif()
endforeach()
if(failures)
  list(JOIN own_root_files ", " own_root_files)
  message("The clone holds the project's own files only (the top folder: ${own_root_files} and the dot files; "
          "nothing over 1 MB outside tests/data):\n${failures}")
  message(FATAL_ERROR "Files that do not belong in the clone (above).")
endif()
list(LENGTH entries count)
message(STATUS "tree: ${count} files, none out of place")
