# The BMP decoder and the bitmap bank loader over arbitrary bytes.
ox_add_fuzzer(fuzz_bmp SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bmp.cpp LIBS library gfxlib)
ox_add_fuzzer(fuzz_bank SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bank.cpp LIBS library gfxlib)
