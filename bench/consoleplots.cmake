# The console's plot images: a plot3d surface samples the interpreter 5 520 times.
add_executable(bench_console_plots ConsolePlotsBench.cpp)
target_link_libraries(bench_console_plots PRIVATE tovrika_calc_console_core tovrika_calc_engine_core Qt6::Gui
                      benchmark::benchmark)
