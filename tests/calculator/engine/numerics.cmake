list(APPEND ENGINE_NUMERIC_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/MatrixMathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EigenSolverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewtonSolverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgExpressionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DistributionsTest.cpp
)
