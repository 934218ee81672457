# The sample's park scene and the texture it names.
add_custom_command(
  OUTPUT ${TS_DATA_DIR}/park.3ds ${TS_DATA_DIR}/stone.tga
  COMMAND make_park ${TS_DATA_DIR}
  DEPENDS make_park
  COMMENT "Generating the park scene park.3ds"
  VERBATIM)
add_custom_target(park_scene DEPENDS ${TS_DATA_DIR}/park.3ds ${TS_DATA_DIR}/stone.tga)
add_dependencies(sample_data park_scene)
