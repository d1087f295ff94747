# Course view: one whole frame of the play view (terrain, objects, ball, golfer, HUD) at
# 240 x 296, upright and Wide. It links the recording stand-ins of the modules later work
# builds, which come with the tests.
if(TARGET round_latermodules)
  add_executable(bench_round_view ${CMAKE_CURRENT_LIST_DIR}/round_view.cpp)
  target_link_libraries(bench_round_view PRIVATE round shell round_latermodules assetlib coursewriter
    benchmark::benchmark)
endif()
