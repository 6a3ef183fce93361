# Services of the desktop tweaks: folder icons in GIO's file metadata, and the elements inside
# other programs' windows (the accessibility bus, or simulated).
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
list(APPEND PLATFORM_WINDOW_SYSTEM_SOURCES
  FolderIcons.h sim/SimFolderIcons.h
  linux/GioFolderIcons.h linux/GioFolderIcons.cpp
  UiElements.h sim/SimUiElements.h
  linux/AtspiAccessibility.h linux/AtspiAccessibility.cpp
)
