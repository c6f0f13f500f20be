# The presets are data: each file of data/presets/ is one named look, a trait file whose
# name is the preset's. zelkrin_presets_source writes a source that holds them all, for
# every build that compiles the model (the native one and the cross builds).
set(ZELKRIN_PRESETS_DIR ${CMAKE_CURRENT_LIST_DIR}/../../data/presets)
set(ZELKRIN_PRESETS_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/presets.cpp.in)

function(zelkrin_presets_source output)
  file(GLOB presets CONFIGURE_DEPENDS ${ZELKRIN_PRESETS_DIR}/*.json)
  list(SORT presets)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${presets})
  set(ZELKRIN_PRESET_ENTRIES "")
  foreach(preset IN LISTS presets)
    get_filename_component(name ${preset} NAME_WE)
    file(READ ${preset} json)
    string(APPEND ZELKRIN_PRESET_ENTRIES "        {\"${name}\", R\"zelkrin(${json})zelkrin\"},\n")
  endforeach()
  configure_file(${ZELKRIN_PRESETS_TEMPLATE} ${output} @ONLY)
endfunction()
