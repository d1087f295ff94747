# The networked round's event log: one owner and one receiver passing a
# round's events (store, acknowledge, apply, trim); events per second.
if(TARGET net)
  add_executable(net_round_bench ${CMAKE_CURRENT_LIST_DIR}/net_round_bench.cpp)
  target_link_libraries(net_round_bench PRIVATE net benchmark::benchmark)
endif()
