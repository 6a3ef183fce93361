# Layout switching: the synthetic-event source, layouts and input sources, the auto-switcher,
# selection conversion and the layout flag.
list(APPEND KEYBOARD_SWITCHING_SOURCES
  EventSynthesizer.h EventSynthesizer.cpp
)
