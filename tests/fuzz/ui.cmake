# DIB headers and pixels handed to the window system's bitmap calls.
ox_add_fuzzer(fuzz_dib SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dib.cpp LIBS platform_ui)
