# The protocol's message readers over arbitrary received bytes.
ox_add_fuzzer(fuzz_net_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_net_protocol.cpp LIBS net)
