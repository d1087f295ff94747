# The networked round's event log: one owner and one receiver passing a
# round's events (store, acknowledge, apply, trim); events per second.
if(TARGET net)
  add_executable(net_round_bench ${CMAKE_CURRENT_LIST_DIR}/net_round_bench.cpp)
  target_link_libraries(net_round_bench PRIVATE net benchmark::benchmark)
endif()
# A networked two-player round over our own server on loopback: the round's
# wall time and events per second.
if(TARGET net AND TARGET server_core)
  add_executable(net_round_loopback_bench ${CMAKE_CURRENT_LIST_DIR}/net_round_loopback_bench.cpp)
  target_link_libraries(net_round_loopback_bench PRIVATE net round shell round_latermodules_base net server_core
                        benchmark::benchmark)
endif()
