# embed_file(TARGET NAME FILE [TEXT])
# Compiles FILE into TARGET as `NAME` with the file's byte count in `NAMESize`.
# Binary files become `const unsigned char NAME[]`, TEXT files `const char NAME[]`; both are
# followed by one zero byte (a text is a NUL-terminated string) that the size never counts.
function(embed_file target name file)
  set(kind binary)
  if(ARGN STREQUAL "TEXT")
    set(kind text)
  endif()
  get_filename_component(abs ${file} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(out ${dir}/${name}.cpp)
  # Ninja makes the folder of a command's output itself; Make does not.
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND embed ${kind} ${name} ${abs} ${out}
    DEPENDS embed ${abs}
    COMMENT "Embedding ${file} as ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
