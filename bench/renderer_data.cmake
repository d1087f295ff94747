# Ground-face searches over a generated terrain.
add_executable(bench_renderer_data ${CMAKE_CURRENT_LIST_DIR}/renderer_data_bench.cpp)
target_link_libraries(bench_renderer_data PRIVATE renderer benchmark::benchmark benchmark::benchmark_main)
