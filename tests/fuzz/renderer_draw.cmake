# The draw primitives' loops with arbitrary corners.
ox_add_fuzzer(fuzz_draw_prims SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_draw_prims.cpp LIBS renderer)
