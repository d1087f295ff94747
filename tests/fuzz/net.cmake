ox_add_fuzzer(fuzz_inet_addr SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_inet_addr.cpp LIBS platform_net)
