# axo_add_gtest(NAME SOURCES src... [LIBS lib...] [SANITIZE] [THREAD] [LABELS l...])
# One CTest entry per executable. SANITIZE marks engine and parser tests that
# the sanitizer build (target "sanitize-tests", label "sanitize") runs again;
# THREAD marks engine and plug-in interface tests that the ThreadSanitizer
# build (target "tsan-tests", label "tsan") runs again.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set_property(GLOBAL PROPERTY AXO_SANITIZE_TARGETS "")
set_property(GLOBAL PROPERTY AXO_TSAN_TARGETS "")

function(axo_add_gtest name)
  cmake_parse_arguments(T "SANITIZE;THREAD" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    AXO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    AXO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    AXO_BUNDLE_DIR="${AXO_BUNDLE_DIR}")
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY AXO_SANITIZE_TARGETS ${name})
  endif()
  if(T_THREAD)
    list(APPEND labels tsan)
    set_property(GLOBAL APPEND PROPERTY AXO_TSAN_TARGETS ${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# Called once at the end of the top-level list, when every target is known.
function(axo_finish)
  get_property(targets GLOBAL PROPERTY AXO_SANITIZE_TARGETS)
  add_custom_target(sanitize-tests)
  if(targets)
    add_dependencies(sanitize-tests ${targets})
  endif()
  get_property(targets GLOBAL PROPERTY AXO_TSAN_TARGETS)
  add_custom_target(tsan-tests)
  if(targets)
    add_dependencies(tsan-tests ${targets})
  endif()
  get_property(bundles GLOBAL PROPERTY AXO_BUNDLES)
  foreach(b ${bundles})
    get_filename_component(bname ${b} NAME_WE)
    add_test(NAME bundle_exports_${bname} COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/check-exports.sh ${b})
  endforeach()
endfunction()
