# Keyboard events, input sources, pasteboard and sounds, with their simulated and Linux backends.
list(APPEND PLATFORM_KEYBOARD_SOURCES
  Event.h Event.cpp
  KeyCodes.h KeyCodes.cpp
  EventTaps.h TapTable.h TapTable.cpp
  InputSources.h
  Pasteboard.h
  EditActions.h
  Sounds.h
  sim/SimEventTaps.h sim/SimEventTaps.cpp
  sim/SimTextField.h sim/SimTextField.cpp
  sim/SimInputSources.h sim/SimInputSources.cpp
  sim/SimPasteboard.h
  sim/SimSounds.h
  linux/XkbKeyLayout.h linux/XkbKeyLayout.cpp
  linux/QtPasteboard.h linux/QtPasteboard.cpp
)
