# Updates, feedback and help. The core is window-free (Qt Core + Network) and tested headless.
find_package(ZLIB REQUIRED) # update archives
tovrika_library(tovrika_updates_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.h ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateNetwork.h ${CMAKE_CURRENT_LIST_DIR}/UpdateNetwork.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdatePrompts.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateManager.h ${CMAKE_CURRENT_LIST_DIR}/UpdateManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FeedbackClient.h ${CMAKE_CURRENT_LIST_DIR}/FeedbackClient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BundleInstaller.h ${CMAKE_CURRENT_LIST_DIR}/BundleInstaller.cpp
  PUBLIC tovrika_app_core tovrika_platform Qt6::Core Qt6::Network
  PRIVATE ZLIB::ZLIB
)

# The windows: download offers and alerts, the download window, the feedback form, help.
tovrika_library(tovrika_updates
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UpdateProgressWindow.h ${CMAKE_CURRENT_LIST_DIR}/UpdateProgressWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateDialogs.h ${CMAKE_CURRENT_LIST_DIR}/UpdateDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FeedbackWindow.h ${CMAKE_CURRENT_LIST_DIR}/FeedbackWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.h ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.cpp
  PUBLIC tovrika_updates_core Qt6::Widgets
  PRIVATE tovrika_ui
)
