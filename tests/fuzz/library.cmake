# The record-pack readers and the LZHUF decoder.
ox_add_fuzzer(fuzz_recordpack SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_recordpack.cpp LIBS library)
