# Shared CMake helpers of the project.

# ox_add_resources: resource tables built into programs.
include(${CMAKE_CURRENT_LIST_DIR}/OxResources.cmake)

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(ox_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# ox_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable, its cases registered with CTest. Tests run with the
# working directory set to the build folder of the test and the headless screen.
find_package(GTest QUIET)
function(ox_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "OX_BACKEND=headless")
endfunction()

# ox_add_fuzzer(NAME SOURCES a.cpp LIBS lib1)
# A libFuzzer target; built only when OX_FUZZ is on (clang).
function(ox_add_fuzzer name)
  if(NOT OX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY OX_FUZZERS ${name})
endfunction()

# ox_glob_library(NAME LIBS a b [EXCLUDE x.cpp ...]): a static library of every .cpp in
# the current folder (and its subfolders) but the excluded ones (another target's), so that
# several people add files without editing the list. Header-only while the folder holds no
# source yet.
function(ox_glob_library name)
  cmake_parse_arguments(L "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${L_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
endfunction()

# ox_link_game(TARGET [PRIVATE|PUBLIC]): the game's libraries. The shell, the round and the
# network call each other (functions declared low and defined above), so the linker scans the
# three as one group; a target linking them this way lists none of them on its own. The
# program's sounds are its WAVE resources.
function(ox_link_game target)
  set(scope PRIVATE)
  if(ARGC GREATER 1)
    set(scope ${ARGV1})
  endif()
  target_link_libraries(${target} ${scope} "$<LINK_GROUP:RESCAN,shell,round,net>" ox_game_sounds)
endfunction()

# ox_add_game_driver(NAME SOURCES a.cpp ...): a program running the game under the scenarios
# (GAME_SCENARIO) of its sources, chosen on its command line (tests/game/README.md).
function(ox_add_game_driver name)
  cmake_parse_arguments(D "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${CMAKE_SOURCE_DIR}/tests/game/driver_main.cpp ${D_SOURCES})
  target_link_libraries(${name} PRIVATE game_driver plat_entry ${D_LIBS})
endfunction()
