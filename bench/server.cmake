# The game server: 1000 clients in rooms of 16 chatting; logins per second.
if(TARGET server_core)
  add_executable(server_bench ${CMAKE_CURRENT_LIST_DIR}/server_bench.cpp)
  target_link_libraries(server_bench PRIVATE server_core benchmark::benchmark)
endif()
