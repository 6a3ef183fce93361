// Compiled only to build the precompiled header its target donates (cmake/Precompiled.cmake).
