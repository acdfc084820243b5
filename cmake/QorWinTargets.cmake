# Helpers shared by every folder of the project.

# Flags of our own code: warnings, and texts compiled as Windows-1252 bytes.
function(qorwin_flags target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} INTERFACE -finput-charset=UTF-8 -fexec-charset=CP1252)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -finput-charset=UTF-8 -fexec-charset=CP1252)
  endif()
endfunction()

# One library per folder, made of every .cpp in it; header-only while it has none.
#   qorwin_library(<target> [DEPS <targets>...])
function(qorwin_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_definitions(${target} PUBLIC $<$<BOOL:${QORWIN_X86}>:QORWIN_X86>)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${target} INTERFACE $<$<BOOL:${QORWIN_X86}>:QORWIN_X86>)
  endif()
  qorwin_flags(${target})
endfunction()

# One test program per tests/ folder, made of every .cpp in it, run by CTest.
#   qorwin_test(<name> [DEPS <targets>...] [GUI])
# GUI programs bring their own main(); the others use GoogleTest's.
function(qorwin_test name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_GUI)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE QORWIN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  qorwin_flags(${name})
  if(ARG_GUI)
    # A window needs the X server, which only the test run has: run the program whole, not listed at build.
    # The leak checker of the sanitizer build ignores what the system's GL and X libraries keep at exit.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
      "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan-system.supp")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
