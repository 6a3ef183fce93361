# The layers of the library graph, lowest first. A library may link a library of a lower layer, or
# one of its own layer and subsystem (the part of the name after "tovrika_" up to the first "_")
# listed before it; in a stacked layer, any library listed before it. Every library of the build
# must appear here; tests/architecture checks the real link graph against this table. Libraries
# named tovrika_<subsystem>_api (header-only interfaces of a subsystem) sit in the "api" layer
# without being listed.
set(TOVRIKA_LAYERS platform core api feature_core feature_view shell executable)
# Layers whose libraries stack in the order listed, whatever their subsystem.
set(TOVRIKA_STACKED_LAYERS core shell)

# OS services and their backends; the tray needs widgets.
set(TOVRIKA_LAYER_platform tovrika_platform tovrika_platform_xkb tovrika_platform_sim tovrika_platform_linux tovrika_platform_gui
  tovrika_platform_x11)
# Roles, settings, the system theme and the application delegate interface; above them the
# interface helpers shared by the features.
set(TOVRIKA_LAYER_core tovrika_app_core tovrika_ui_core tovrika_ui)
# Header-only interfaces each providing subsystem declares for the others.
set(TOVRIKA_LAYER_api)
# The features' logic, without widgets.
set(TOVRIKA_LAYER_feature_core
  tovrika_keyboard_core
  tovrika_taskbar_core
  tovrika_windows_core
  tovrika_desktop_core
  tovrika_clipboard_core
  tovrika_dictation_speechmodel
  tovrika_dictation_core
  tovrika_capture_core
  tovrika_updates_core
  tovrika_webapp_core
  tovrika_calc_expression
  tovrika_calc_typeset
  tovrika_calc_engine_core
  tovrika_calc_window_core
  tovrika_calc_rates_core
  tovrika_calc_graph_core
  tovrika_calc_console_core
  tovrika_calc_color_core
  tovrika_calc_tools_core
  tovrika_startmenu_core
)
# The features' views.
set(TOVRIKA_LAYER_feature_view tovrika_taskbar tovrika_windows tovrika_webapp_creator tovrika_webapp tovrika_updates tovrika_help tovrika_calc_window tovrika_calc_graph tovrika_calc_console tovrika_capture_view tovrika_dictation_view
  tovrika_calc_color tovrika_calc_tools tovrika_calc_spreadsheet tovrika_clipboard
  tovrika_startmenu_launcher tovrika_desktop_view
  tovrika_startmenu)
# The settings window of both editions (its pages hold views of several features: the feedback
# form), and above it the shell: both editions' delegates, their launch steps, the global hotkeys.
set(TOVRIKA_LAYER_shell tovrika_settings tovrika_shell)
# The one executable of every role.
set(TOVRIKA_LAYER_executable tovrika tovrika_transcribe tovrika_web)

# Libraries that must not link Qt Widgets, directly or through another library: they are tested
# headless. Every "_core" library is one of them.
set(TOVRIKA_NO_WIDGETS tovrika_platform tovrika_platform_xkb tovrika_platform_sim tovrika_platform_linux)
