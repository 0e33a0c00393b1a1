# The patrol: seeded random play over the stage, watched for the player inside rock, stalls,
# jumps of the position and overspeed (./run patrol). Its library is tested too.
add_library(qm_patrol STATIC ${CMAKE_SOURCE_DIR}/tools/patrol_input.cpp ${CMAKE_SOURCE_DIR}/tools/patrol_watch.cpp
                             ${CMAKE_SOURCE_DIR}/tools/patrol_run.cpp)
target_compile_options(qm_patrol PRIVATE ${QM_WARNINGS})
target_link_libraries(qm_patrol PUBLIC qm_game)

add_executable(quillmoor_patrol ${CMAKE_SOURCE_DIR}/tools/patrol.cpp)
target_compile_options(quillmoor_patrol PRIVATE ${QM_WARNINGS})
target_link_libraries(quillmoor_patrol PRIVATE qm_patrol)
target_compile_definitions(quillmoor_patrol PRIVATE
  QM_DATA_DIR="${QM_DATA_OUT}" QM_FULL_RUN="${CMAKE_SOURCE_DIR}/tests/replays/full-run.txt"
  QM_PATROL_OUT="${CMAKE_BINARY_DIR}/patrol")
add_dependencies(quillmoor_patrol game_data)
