# The object bank (OBJB) and packed texture readers.
ox_add_fuzzer(fuzz_objb SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_objb.cpp LIBS renderer)
ox_add_fuzzer(fuzz_packed_textures SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_packed_textures.cpp LIBS renderer)
