# Fails when the stored edge library text (scene/doc/EdgeLibraryData.inc) is not what its generator writes now: an
# edit of the generator must come with the text it writes, and the text is never edited by hand.
# Run by CTest: cmake -DSOURCE_DIR=<clone> -P cmake/CheckEdgeLibraryData.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
find_program(PYTHON3 python3)
if(NOT PYTHON3)
  message(FATAL_ERROR "python3 is missing: scripts/setup installs it")
endif()
execute_process(COMMAND "${PYTHON3}" EdgeLibrary.py WORKING_DIRECTORY "${SOURCE_DIR}/scene/doc"
                OUTPUT_VARIABLE generated RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scene/doc/EdgeLibrary.py failed: ${result}")
endif()
file(READ "${SOURCE_DIR}/scene/doc/EdgeLibraryData.inc" stored)
if(NOT generated STREQUAL stored)
  message(FATAL_ERROR "scene/doc/EdgeLibraryData.inc differs from what scene/doc/EdgeLibrary.py writes: run "
                      "python3 EdgeLibrary.py > EdgeLibraryData.inc in scene/doc and check the meshes")
endif()
