# The shell's course record readers.
ox_add_fuzzer(fuzz_course_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_course_records.cpp LIBS shell packlib)
# Score files and the network user's registry records.
ox_add_fuzzer(fuzz_score_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_score_files.cpp LIBS shell round round_latermodules)
