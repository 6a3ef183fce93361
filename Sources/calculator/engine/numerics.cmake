# The numeric side of the engine: matrix operations and solvers, programmer expressions,
# distributions, and the built-in families.
list(APPEND ENGINE_NUMERIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MatrixMath.h
  ${CMAKE_CURRENT_LIST_DIR}/MatrixMath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EigenSolver.h
  ${CMAKE_CURRENT_LIST_DIR}/EigenSolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewtonSolver.h
  ${CMAKE_CURRENT_LIST_DIR}/NewtonSolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgExpression.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgExpression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Distributions.h
  ${CMAKE_CURRENT_LIST_DIR}/Distributions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericMethodsBuiltins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatisticsBuiltins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorMatrixBuiltins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementaryBuiltins.cpp
)
# GCC's -O2 cost model leaves loops of unknown length scalar; the elimination's row operations
# are worth vectorising.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/MatrixMath.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=cheap>)
