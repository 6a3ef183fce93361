add_executable(bench_typeset TypesetBench.cpp)
target_link_libraries(bench_typeset PRIVATE tovrika_calc_typeset tovrika_calc_graph tovrika_calc_engine_core
                      Qt6::Widgets benchmark::benchmark)
