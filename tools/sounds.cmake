# The game's sounds: effects synthesised from data/sounds/*.json, the two tunes sequenced from
# data/music/*.json. Outputs go to build/data/sounds/.
set(QM_SYNTH_SOURCES ${CMAKE_SOURCE_DIR}/tools/synth.cpp ${CMAKE_SOURCE_DIR}/runner/wav_writer.cpp
                     ${CMAKE_SOURCE_DIR}/runner/output_file.cpp)

foreach(tool sfx_synth music_sequencer)
  add_executable(${tool} ${CMAKE_SOURCE_DIR}/tools/${tool}.cpp ${QM_SYNTH_SOURCES})
  target_include_directories(${tool} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${tool} PRIVATE ${QM_WARNINGS})
  target_link_libraries(${tool} PRIVATE nlohmann_json::nlohmann_json)
endforeach()

file(MAKE_DIRECTORY ${QM_DATA_OUT}/sounds)
# One output a source file: build/data/sounds/<source name>.wav, made by `tool`.
function(qm_make_sounds tool pattern verb)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
  set(outputs)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set(out ${QM_DATA_OUT}/sounds/${name}.wav)
    add_custom_command(OUTPUT ${out}
      COMMAND ${tool} ${src} ${out}
      DEPENDS ${tool} ${src}
      COMMENT "${verb} ${name}")
    list(APPEND outputs ${out})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QM_DATA_FILES ${outputs})
endfunction()

qm_make_sounds(sfx_synth "data/sounds/*.json" "Synthesising sound")
qm_make_sounds(music_sequencer "data/music/*.json" "Rendering music")
