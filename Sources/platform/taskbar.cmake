# Services the taskbar reads: launcher-entry badges, simulated and from the session bus.
list(APPEND PLATFORM_WINDOW_SYSTEM_SOURCES
  LauncherBadges.h
  sim/SimLauncherBadges.h
  linux/DBusLauncherBadges.h linux/DBusLauncherBadges.cpp
)
