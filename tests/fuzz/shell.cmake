# The shell's course record readers.
ox_add_fuzzer(fuzz_course_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_course_records.cpp LIBS shell packlib)
