# tolvane_add_test(NAME SOURCES ... LIBS ...): one GoogleTest binary registered with CTest.
function(tolvane_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main tolvane_options)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    TOLVANE_SHARED_DIR="${TOLVANE_SHARED_DIR}"
    TOLVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TOLVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    $<$<BOOL:${TOLVANE_SANITIZE}>:TOLVANE_SANITIZED>)
  # Module indexes go to the build tree, never to the user's cache folder.
  set(props ENVIRONMENT "TOLVANE_CACHE_DIR=${CMAKE_BINARY_DIR}/test-cache")
  if(T_GUI)
    list(APPEND props ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} TIMEOUT 600)
endfunction()
