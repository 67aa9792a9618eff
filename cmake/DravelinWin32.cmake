# What the Win32 targets share: their definitions and the rule that compiles
# a resource script.

# dravelin_win32 is an interface target that each Win32 target links: the
# Unicode API, without the rarely used parts of <windows.h> and without its
# min and max macros, on top of the project's compiler settings.
add_library(dravelin_win32 INTERFACE)
target_compile_definitions(dravelin_win32 INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_include_directories(dravelin_win32 INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(dravelin_win32 INTERFACE dravelin_flags)

# dravelin_add_resources(TARGET SCRIPT [INCLUDES DIR...] [DEPENDS FILE...]):
# compiles the resource script SCRIPT (UTF-8) into an object linked into
# TARGET. INCLUDES are searched for its #include and its files, DEPENDS are
# the files it reads besides itself. windres runs directly rather than as
# CMake's RC language, which would hand it the project's C++ compile options.
if(NOT CMAKE_RC_COMPILER)
  find_program(CMAKE_RC_COMPILER NAMES windres REQUIRED)
endif()
function(dravelin_add_resources target script)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEPENDS" ${ARGN})
  get_filename_component(name ${script} NAME_WE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_res.o)
  set(include_options)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND include_options -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -c 65001 ${include_options} -O coff -i ${script} -o ${object}
    DEPENDS ${script} ${ARG_DEPENDS}
    COMMENT "Compiling the resources ${name}.rc"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()
