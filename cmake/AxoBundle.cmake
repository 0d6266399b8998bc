# axo_add_bundle(NAME
#   SOURCES src...            sources compiled into the bundle binary
#   LIBS lib...               static libraries linked into it
#   RESOURCES file...         copied into Contents/Resources (files or generated outputs)
#   RESOURCE_TARGETS tgt...   targets that produce generated resources
#   IDENTIFIER id             CFBundleIdentifier
#   [OUTPUT_DIR dir])         default: ${AXO_BUNDLE_DIR}
#
# Builds NAME.bundle/Contents/MacOS/NAME, a module whose only exported dynamic
# symbol is AXOPluginMain, with Contents/Info.plist beside it.
set(AXO_BUNDLE_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/bundle-exports.map)
set(AXO_BUNDLE_PLIST ${CMAKE_CURRENT_LIST_DIR}/Info.plist.in)
set_property(GLOBAL PROPERTY AXO_BUNDLES "")

function(axo_add_bundle name)
  cmake_parse_arguments(B "" "IDENTIFIER;OUTPUT_DIR" "SOURCES;LIBS;RESOURCES;RESOURCE_TARGETS" ${ARGN})
  if(NOT B_OUTPUT_DIR)
    set(B_OUTPUT_DIR ${AXO_BUNDLE_DIR})
  endif()
  if(NOT B_IDENTIFIER)
    set(B_IDENTIFIER "org.axo.${name}")
  endif()
  set(contents ${B_OUTPUT_DIR}/${name}.bundle/Contents)
  set(target ${name}_bundle)
  string(MAKE_C_IDENTIFIER ${target} target)

  add_library(${target} MODULE ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    PREFIX "" SUFFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS
    LINK_DEPENDS ${AXO_BUNDLE_EXPORTS})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${AXO_BUNDLE_EXPORTS} -Wl,--no-undefined)

  set(BUNDLE_NAME ${name})
  set(BUNDLE_IDENTIFIER ${B_IDENTIFIER})
  set(BUNDLE_VERSION ${PROJECT_VERSION})
  configure_file(${AXO_BUNDLE_PLIST} ${contents}/Info.plist @ONLY)

  set(copied "")
  foreach(res ${B_RESOURCES})
    get_filename_component(res_name ${res} NAME)
    if(NOT IS_ABSOLUTE ${res})
      set(res ${CMAKE_CURRENT_SOURCE_DIR}/${res})
    endif()
    add_custom_command(OUTPUT ${contents}/Resources/${res_name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${contents}/Resources
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${res} ${contents}/Resources/${res_name}
      DEPENDS ${res} ${B_RESOURCE_TARGETS}
      VERBATIM)
    list(APPEND copied ${contents}/Resources/${res_name})
  endforeach()
  add_custom_target(${target}_resources ALL DEPENDS ${copied}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${contents}/Resources)
  add_dependencies(${target} ${target}_resources)
  # A generated resource comes from another folder: without a target-level
  # dependency, a changed generator source would not reach the bundle.
  if(B_RESOURCE_TARGETS)
    add_dependencies(${target}_resources ${B_RESOURCE_TARGETS})
  endif()

  set_property(GLOBAL APPEND PROPERTY AXO_BUNDLES ${B_OUTPUT_DIR}/${name}.bundle)
  set(${name}_BUNDLE_PATH ${B_OUTPUT_DIR}/${name}.bundle PARENT_SCOPE)
  set(${name}_BUNDLE_TARGET ${target} PARENT_SCOPE)
endfunction()
