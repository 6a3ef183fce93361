# Services of the shell: status bar, login items, opened addresses.
list(APPEND PLATFORM_SHELL_SOURCES
  StatusBar.h StatusClickRouter.h StatusClickRouter.cpp LoginItems.h UrlEvents.h
  sim/SimStatusBar.h sim/SimStatusBar.cpp
  sim/SimLoginItems.h sim/SimUrlEvents.h
  linux/XdgLoginItems.h linux/XdgLoginItems.cpp
  linux/DBusUrlEvents.h linux/DBusUrlEvents.cpp
  linux/XdgUrlSchemes.h linux/XdgUrlSchemes.cpp
)

# The tray needs Qt Widgets and the sounds Qt Multimedia and the sound server's client library,
# which the platform library itself does not link.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
tovrika_library(tovrika_platform_gui
  SOURCES linux/TrayStatusBar.h linux/TrayStatusBar.cpp
          linux/QtSounds.h linux/QtSounds.cpp
  PUBLIC tovrika_platform_linux Qt6::Widgets
  PRIVATE Qt6::Multimedia PkgConfig::PULSE_SIMPLE
)
