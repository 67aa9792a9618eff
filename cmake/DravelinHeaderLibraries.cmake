# Header-only libraries from the host's Debian packages, found on the host
# even in a cross build (in /usr/include when the toolchain's search paths
# lack it, as emscripten's do). A cross compiler must not search the host's
# own include directory, so each library is seen through a directory in the
# build tree that holds only a link to that library's headers.

# dravelin_header_library(NAME HEADER PACKAGE): the interface target NAME
# that makes HEADER (for example nlohmann/json.hpp) includable; configuring
# fails with the package to install when HEADER is missing.
function(dravelin_header_library name header package)
  string(MAKE_C_IDENTIFIER ${header} variable)
  find_path(DRAVELIN_${variable}_DIR ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT DRAVELIN_${variable}_DIR)
    message(FATAL_ERROR "${header} not found: install ${package}")
  endif()
  get_filename_component(library ${header} DIRECTORY)
  set(dir ${CMAKE_BINARY_DIR}/header-libraries/${name})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${DRAVELIN_${variable}_DIR}/${library} ${dir}/${library} SYMBOLIC)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${dir})
endfunction()

dravelin_header_library(dravelin_json nlohmann/json.hpp nlohmann-json3-dev)
if(DRAVELIN_CLI)
  dravelin_header_library(dravelin_cli11 CLI/CLI.hpp libcli11-dev)
endif()
