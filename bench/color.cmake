add_executable(bench_color ColorBench.cpp)
target_link_libraries(bench_color PRIVATE tovrika_calc_color benchmark::benchmark)
