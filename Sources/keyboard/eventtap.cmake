# The event tap, its dispatcher, the modifier-tap detectors, the mouse hooks and the presence probe.
list(APPEND KEYBOARD_EVENTTAP_SOURCES
  ModifierTapDetector.h ModifierTapDetector.cpp
  ShiftTapDetector.h ShiftTapDetector.cpp
  TovrikaPresence.h TovrikaPresence.cpp
)
list(APPEND KEYBOARD_EVENTTAP_SOURCES
  EventTap.h EventTap.cpp KeyboardServices.h
  EventTapHooks.h
)
