# The launcher's scan of the applications folders and its filtering per typed character.
add_executable(bench_startmenu ${CMAKE_CURRENT_SOURCE_DIR}/StartMenuBench.cpp)
target_link_libraries(bench_startmenu PRIVATE tovrika_startmenu_core benchmark::benchmark)

# The launcher window's rows at every typed character.
add_executable(bench_startmenu_launcher ${CMAKE_CURRENT_SOURCE_DIR}/StartMenuLauncherBench.cpp)
target_link_libraries(bench_startmenu_launcher PRIVATE tovrika_startmenu_launcher benchmark::benchmark)
