# The tutorial's script reader (with the recording later modules that the round calls).
ox_add_fuzzer(fuzz_tutorial_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tutorial_script.cpp
              ${CMAKE_SOURCE_DIR}/tests/round_logic/latermodules.cpp
              ${CMAKE_SOURCE_DIR}/tests/round_logic/netcalls.cpp LIBS shell round)
