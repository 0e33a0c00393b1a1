# The game's pictures: every data/sprites/*.sprite (pixel art), *.font (a font strip from pixel
# letters), *.picture (shapes, art and text) and *.palette (a palette sprite) becomes
# build/data/sprites/<name>.png. Glyph sets (*.glyphs) and the pixel art pictures borrow
# (data/sprites/scenery/) are inputs only.
add_library(qm_sprite_source STATIC ${CMAKE_SOURCE_DIR}/tools/sprite_source.cpp)
target_include_directories(qm_sprite_source PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(qm_sprite_source PRIVATE ${QM_WARNINGS})

add_executable(sprite_maker ${CMAKE_SOURCE_DIR}/tools/sprite_maker.cpp)
target_compile_options(sprite_maker PRIVATE ${QM_WARNINGS})
target_link_libraries(sprite_maker PRIVATE qm_sprite_source PkgConfig::STB)

file(MAKE_DIRECTORY ${QM_DATA_OUT}/sprites)
file(GLOB QM_SPRITE_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/data/sprites/*.sprite ${CMAKE_SOURCE_DIR}/data/sprites/*.font
     ${CMAKE_SOURCE_DIR}/data/sprites/*.picture ${CMAKE_SOURCE_DIR}/data/sprites/*.palette)
# A source may read any glyph set, pixel art or palette, so each depends on them all.
file(GLOB QM_SPRITE_INPUTS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/data/sprites/*.glyphs ${CMAKE_SOURCE_DIR}/data/sprites/*.sprite
     ${CMAKE_SOURCE_DIR}/data/sprites/*.palette
     ${CMAKE_SOURCE_DIR}/data/sprites/scenery/*.sprite)
set(QM_SPRITE_OUTPUTS)
foreach(src ${QM_SPRITE_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QM_DATA_OUT}/sprites/${name}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND sprite_maker ${src} ${out}
    DEPENDS sprite_maker ${src} ${QM_SPRITE_INPUTS}
    COMMENT "Drawing sprite ${name}")
  list(APPEND QM_SPRITE_OUTPUTS ${out})
endforeach()
set_property(GLOBAL APPEND PROPERTY QM_DATA_FILES ${QM_SPRITE_OUTPUTS})
