# Compiler settings shared by every target of the project.
#
# dravelin_flags is an interface target that each project target links: it
# carries the warnings (as errors), the floating-point rules, what the web
# build needs and, when asked, the sanitizers and the fuzzer's
# instrumentation.

add_library(dravelin_flags INTERFACE)

target_compile_options(dravelin_flags INTERFACE
  -Wall -Wextra -Wshadow -Wimplicit-fallthrough -Wformat=2 -Wundef -Werror
  # The arithmetic is specified to the bit: no contraction into fused
  # multiply-add, no excess precision.
  -ffp-contract=off)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" AND NOT EMSCRIPTEN)
  # 32-bit x86: do double arithmetic in SSE2 registers, not the x87 stack,
  # whose 80-bit intermediates would round twice. (Emscripten calls its
  # WebAssembly x86.)
  target_compile_options(dravelin_flags INTERFACE -msse2 -mfpmath=sse)
endif()

if(EMSCRIPTEN)
  # The web build: web/compat.h supplies what emscripten's C++ library
  # lacks, before every source, and C++ exceptions are on, compiled and
  # linked, since the project reader catches nlohmann/json's. They are
  # WebAssembly's own exceptions, which need no JavaScript trampoline around
  # each call that may throw (a smaller module that starts sooner). Its
  # release build (MinSizeRel) is optimised for size as far as it goes
  # (-Oz), compiled and linked.
  target_compile_options(dravelin_flags INTERFACE
    "SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat.h" -fwasm-exceptions
    $<$<CONFIG:MinSizeRel>:-Oz>)
  target_link_options(dravelin_flags INTERFACE -fwasm-exceptions $<$<CONFIG:MinSizeRel>:-Oz>)
endif()

if(DRAVELIN_SANITIZE OR DRAVELIN_FUZZ)
  target_compile_options(dravelin_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(dravelin_flags INTERFACE -fsanitize=address,undefined)
endif()
if(DRAVELIN_FUZZ)
  # libFuzzer's coverage instrumentation in every target, so that it reaches
  # the libraries the fuzz targets link; fuzz/ links libFuzzer itself.
  target_compile_options(dravelin_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Refuse any flag that changes floating-point semantics, wherever it came from.
foreach(var CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_CXX_FLAGS_RELWITHDEBINFO
        CMAKE_CXX_FLAGS_DEBUG CMAKE_CXX_FLAGS_MINSIZEREL)
  if("${${var}}" MATCHES "-ffast-math|-Ofast|-funsafe-math-optimizations|-ffinite-math-only")
    message(FATAL_ERROR "${var} holds a flag that changes floating-point semantics: ${${var}}")
  endif()
endforeach()
