# Services the taskbar reads: launcher-entry badges, simulated and from the session bus.
list(APPEND PLATFORM_WINDOW_SYSTEM_SOURCES
  LauncherBadges.h
  sim/SimLauncherBadges.h
  linux/DBusLauncherBadges.h linux/DBusLauncherBadges.cpp
)
# Other programs' status items and their menus, simulated and from the session bus.
list(APPEND PLATFORM_WINDOW_SYSTEM_SOURCES
  StatusItems.h
  sim/SimStatusItems.h sim/SimStatusItems.cpp
  linux/SniStatusItems.h linux/SniStatusItems.cpp
)
