list(APPEND ENGINE_CORE_TESTS
  QStringPrinter.h
  BuiltinDispatchTest.cpp
  ComplexEvaluatorTest.cpp
  ExpressionPropertyTest.cpp
  FunctionCompilerTest.cpp
  ScriptEvaluatorTest.cpp
  ScriptExpressionTest.cpp
)
