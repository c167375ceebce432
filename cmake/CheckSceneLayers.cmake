# Fails when a file of the scene library includes a header of a folder above its own, or of another subsystem.
# Run by CTest: cmake -DSOURCE_DIR=<clone> -P cmake/CheckSceneLayers.cmake
#
# The folders of scene/, lowest first. A folder includes only itself and the folders before it; where a lower
# folder needs the document, it declares what it needs and the document defines it.
set(order core math platform io ports mesh member camera material object profile style doc project)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/scene/*.h" "${SOURCE_DIR}/scene/*.cpp"
     "${SOURCE_DIR}/scene/*.inc")
list(SORT files)
set(failures "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^scene/([^/]+)/" _ "${file}")
  set(folder "${CMAKE_MATCH_1}")
  list(FIND order "${folder}" rank)
  if(rank EQUAL -1)
    string(APPEND failures "${file}: folder '${folder}' has no place in the scene layer order\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(header "${CMAKE_MATCH_1}")
    if(NOT header MATCHES "^scene/([^/]+)/")
      string(APPEND failures "${file}: includes \"${header}\", which is not a header of the scene library\n")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    list(FIND order "${target}" targetRank)
    if(targetRank EQUAL -1)
      string(APPEND failures "${file}: includes \"${header}\" of a folder with no place in the order\n")
    elseif(targetRank GREATER rank)
      string(APPEND failures "${file}: includes \"${header}\": ${target}/ is above ${folder}/\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Upward includes in scene/ (order: ${order}):\n${failures}")
endif()
list(LENGTH files count)
message(STATUS "scene/ layering: ${count} files include only their own folder and the ones below it")
