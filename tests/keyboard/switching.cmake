list(APPEND KEYBOARD_SWITCHING_TESTS
  ${CMAKE_CURRENT_SOURCE_DIR}/KeyboardFixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/KeyboardPlatformTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EventSynthesizerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SwitcherFixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/AutoSwitcherTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TokenRulesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConvertHotkeyTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LayoutTranslatorTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SelectionConverterTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LayoutFlagTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LogCategoriesTest.cpp
)
