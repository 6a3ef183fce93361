add_executable(bench_eventtap ${CMAKE_CURRENT_SOURCE_DIR}/EventTapBench.cpp)
target_link_libraries(bench_eventtap PRIVATE tovrika_keyboard_core benchmark::benchmark)
