# Ball physics: whole shots simulated from launch to rest on a generated hole.
add_executable(bench_round_physics ${CMAKE_CURRENT_LIST_DIR}/round_physics.cpp)
target_link_libraries(bench_round_physics PRIVATE round coursewriter benchmark::benchmark
  benchmark::benchmark_main)
