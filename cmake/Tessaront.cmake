# ts_add_library(NAME DIR [DEPS...]): a static library of every .cpp in DIR.
# A folder that has no sources yet still yields a target, so the dependency
# graph above stays fixed while subsystems are filled in.
function(ts_add_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${dir} has no sources yet\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# ts_add_test_folder(DIR LIBS...): one GoogleTest program for the .cpp files
# of a test folder, linked against LIBS and the test support code.
function(ts_add_test_folder dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  add_executable(${name} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ts_test_support ${ARGN} ${CMAKE_DL_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # The programs set their own environment (tests/TestMain.cpp): a list
    # given here would not survive test discovery.
    PROPERTIES TIMEOUT 300)
endfunction()
