# The sample's glyph-grid texture, rendered from DejaVu Sans Mono.
find_file(TS_MONO_FONT DejaVuSansMono.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu
  REQUIRED)
add_custom_command(
  OUTPUT ${TS_DATA_DIR}/lucida_console_512.tga
  COMMAND make_font_texture ${TS_MONO_FONT} ${TS_DATA_DIR}/lucida_console_512.tga
  DEPENDS make_font_texture ${TS_MONO_FONT}
  COMMENT "Rendering the font texture lucida_console_512.tga"
  VERBATIM)
add_custom_target(font_texture DEPENDS ${TS_DATA_DIR}/lucida_console_512.tga)
add_dependencies(sample_data font_texture)
