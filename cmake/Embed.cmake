# embed_file(TARGET NAME FILE [TEXT])
# Compiles FILE into TARGET as `NAME` with its byte count in `NAMESize`.
# Binary files become `const unsigned char NAME[]` followed by one zero byte, and the size
# counts that byte too (the image loaders are handed the stored length).
# TEXT files become a NUL-terminated `const char NAME[]`; the size excludes the NUL.
function(embed_file target name file)
  set(kind binary)
  if(ARGN STREQUAL "TEXT")
    set(kind text)
  endif()
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND embed ${kind} ${name} ${abs} ${out}
    DEPENDS embed ${abs}
    COMMENT "Embedding ${file} as ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
