# Renderer pipeline: whole frames of a generated lit, textured, z-buffered scene and the
# perspective span fillers on their own.
add_executable(bench_renderer_pipeline ${CMAKE_CURRENT_LIST_DIR}/renderer_pipeline.cpp)
target_link_libraries(bench_renderer_pipeline PRIVATE renderer benchmark::benchmark
  benchmark::benchmark_main)
