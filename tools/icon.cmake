# The desktop icon that installing puts beside the desktop entry: the player standing, enlarged.
add_executable(icon_maker ${CMAKE_SOURCE_DIR}/tools/icon_maker.cpp)
target_compile_options(icon_maker PRIVATE ${QM_WARNINGS})
target_link_libraries(icon_maker PRIVATE PkgConfig::STB)
add_custom_command(OUTPUT ${QM_ICON}
  COMMAND icon_maker ${QM_DATA_OUT}/sprites/idle.png ${QM_ICON} ${QM_ICON_SIZE}
  DEPENDS icon_maker ${QM_DATA_OUT}/sprites/idle.png
  COMMENT "Drawing the desktop icon")
set_property(GLOBAL APPEND PROPERTY QM_DATA_FILES ${QM_ICON})
