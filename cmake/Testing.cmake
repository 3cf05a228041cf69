# tolvane_add_test(NAME SOURCES ... LIBS ...): one GoogleTest binary registered with CTest.
function(tolvane_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main tolvane_options)
  target_compile_definitions(${name} PRIVATE
    TOLVANE_SHARED_DIR="${TOLVANE_SHARED_DIR}"
    TOLVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TOLVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(props "")
  if(T_GUI)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} TIMEOUT 600)
endfunction()
