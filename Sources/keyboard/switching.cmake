# Layout switching: the synthetic-event source, layouts and input sources, the auto-switcher,
# selection conversion and the layout flag.
list(APPEND KEYBOARD_SWITCHING_SOURCES
  EventSynthesizer.h EventSynthesizer.cpp
  LayoutTranslator.h LayoutTranslator.cpp
  LanguageSwitcher.h LanguageSwitcher.cpp
  Bigrams.h Bigrams.cpp
  AutoSwitcher.h AutoSwitcher.cpp SwitchWords.h
  SelectionConverter.h SelectionConverter.cpp
  LayoutFlag.h LayoutFlag.cpp
)
