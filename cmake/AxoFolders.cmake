# axo_add_subfolders([FIRST name...]): adds every child folder of the current
# source folder that has a CMakeLists.txt, in name order, the FIRST ones before
# the rest (shared support the others link).
function(axo_add_subfolders)
  cmake_parse_arguments(F "" "" "FIRST" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  if(F_FIRST)
    list(REMOVE_ITEM children ${F_FIRST})
    set(children ${F_FIRST} ${children})
  endif()
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
