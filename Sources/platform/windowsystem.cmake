# Screens, windows, pointer, appearance, session and file manager, with their simulated backends
# (the X11 backends are in x11/) and the Linux D-Bus ones.
list(APPEND PLATFORM_WINDOW_SYSTEM_SOURCES
  Screens.h Screens.cpp
  WindowServer.h Accessibility.h
  GlobalPointer.h GlobalPointer.cpp
  Appearance.h SessionPower.h FileManager.h DockWindows.h CodeFields.h
  SymbolImages.h SymbolImages.cpp
  sim/SimWindowSystem.h sim/SimWindowSystem.cpp
  linux/DesktopEntry.h linux/DesktopEntry.cpp
  linux/DBusDesktopServices.h linux/DBusDesktopServices.cpp
  linux/QtScreens.h linux/QtScreens.cpp
)
