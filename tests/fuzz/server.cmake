# The game server's frame handling over arbitrary received bytes.
if(TARGET server_core)
  ox_add_fuzzer(fuzz_server_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_frames.cpp LIBS server_core)
endif()
