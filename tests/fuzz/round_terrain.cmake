# The hole terrain (OBJY10) reader.
ox_add_fuzzer(fuzz_round_terrain SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_round_terrain.cpp LIBS round)
