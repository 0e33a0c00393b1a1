# The stage's collision data set "Orvak", made from data/tiles/orvak.shapes: the three tables in
# build/data/tiledata/, the collision and terrain tile sets in build/data/tilesets/, and a catalog
# of the shape families (build/orvak_catalog.json) for laying out rooms. Then a picture of the
# stage room's collision, build/stage_collision.png, for a person to look at.
add_executable(collision_tiles ${CMAKE_SOURCE_DIR}/tools/collision_tiles.cpp ${CMAKE_SOURCE_DIR}/tools/terrain_art.cpp)
target_compile_options(collision_tiles PRIVATE ${QM_WARNINGS})
target_include_directories(collision_tiles PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(collision_tiles PRIVATE nlohmann_json::nlohmann_json PkgConfig::STB)

set(QM_SHAPES ${CMAKE_SOURCE_DIR}/data/tiles/orvak.shapes)
set(QM_TILE_OUTPUTS
  ${QM_DATA_OUT}/tiledata/anglemapOrvak.bin
  ${QM_DATA_OUT}/tiledata/heightmapOrvak.bin
  ${QM_DATA_OUT}/tiledata/widthmapOrvak.bin
  ${QM_DATA_OUT}/tilesets/orvak_collision.png
  ${QM_DATA_OUT}/tilesets/orvak_terrain.png
  ${CMAKE_BINARY_DIR}/orvak_catalog.json)
add_custom_command(OUTPUT ${QM_TILE_OUTPUTS}
  COMMAND collision_tiles ${QM_SHAPES} ${QM_DATA_OUT} Orvak ${CMAKE_BINARY_DIR}/orvak_catalog.json
  DEPENDS collision_tiles ${QM_SHAPES}
  COMMENT "Making the collision tile set Orvak")
set_property(GLOBAL APPEND PROPERTY QM_DATA_FILES ${QM_TILE_OUTPUTS})

add_executable(stage_picture ${CMAKE_SOURCE_DIR}/tools/stage_picture.cpp ${CMAKE_SOURCE_DIR}/runner/layer_data.cpp
               ${CMAKE_SOURCE_DIR}/runner/quoted_input.cpp)
target_compile_options(stage_picture PRIVATE ${QM_WARNINGS})
target_include_directories(stage_picture PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(stage_picture PRIVATE nlohmann_json::nlohmann_json PkgConfig::STB PkgConfig::DEFLATE)

set(QM_STAGE_PICTURE ${CMAKE_BINARY_DIR}/stage_collision.png)
add_custom_command(OUTPUT ${QM_STAGE_PICTURE}
  COMMAND stage_picture ${CMAKE_SOURCE_DIR}/data/rooms/stage.tmj ${QM_DATA_OUT}/tilesets/orvak_collision.png
          ${QM_STAGE_PICTURE}
  DEPENDS stage_picture ${CMAKE_SOURCE_DIR}/data/rooms/stage.tmj ${QM_DATA_OUT}/tilesets/orvak_collision.png
  COMMENT "Drawing the stage's collision")
set_property(GLOBAL APPEND PROPERTY QM_DATA_FILES ${QM_STAGE_PICTURE})
