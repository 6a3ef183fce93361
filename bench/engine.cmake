# The calculator engine's hot paths, measured next to muParser with the same expressions.
# muParser is linked into this benchmark only, never into the product.
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
add_executable(bench_engine EngineBench.cpp)
target_link_libraries(bench_engine PRIVATE tovrika_calc_engine_core tovrika_calc_expression
                      benchmark::benchmark PkgConfig::MUPARSER)
