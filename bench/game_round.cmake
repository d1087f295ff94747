# The game program's whole round: four computers over 18 holes of the default course, started
# by the start command, every frame drawn on the headless screen (the driven clock).
if(TARGET game_driver)
  add_executable(bench_game_round ${CMAKE_CURRENT_LIST_DIR}/game_round.cpp)
  target_link_libraries(bench_game_round PRIVATE game_driver benchmark::benchmark)
endif()
