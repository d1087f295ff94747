# The shell's course record readers.
ox_add_fuzzer(fuzz_course_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_course_records.cpp LIBS shell packlib)
# Score files and the network user's registry records (with the recording later modules
# that the round's objects call).
ox_add_fuzzer(fuzz_score_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_score_files.cpp
              ${CMAKE_SOURCE_DIR}/tests/round_logic/latermodules.cpp
              ${CMAKE_SOURCE_DIR}/tests/round_logic/netcalls.cpp LIBS shell round)
# Saved games: the slot header and the round part.
ox_add_fuzzer(fuzz_saved_game SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_saved_game.cpp
              ${CMAKE_SOURCE_DIR}/tests/round_logic/latermodules.cpp
              ${CMAKE_SOURCE_DIR}/tests/round_logic/netcalls.cpp LIBS shell round)
