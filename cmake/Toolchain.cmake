# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# lld links the big test programs several times faster than the default
# linker, most of all with the sanitizers' debug sections.
include(CheckLinkerFlag)
find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  check_linker_flag(CXX -fuse-ld=lld CORVELLAN_HAS_LLD)
  if(CORVELLAN_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Number text and float32 collision rounding must come out the same on every
# build, so no contraction into fused multiply-adds and no fast-math.
set(CORVELLAN_COMMON_COMPILE_OPTIONS -ffp-contract=off -fno-strict-aliasing)
add_compile_options(${CORVELLAN_COMMON_COMPILE_OPTIONS})

add_library(corvellan_warnings INTERFACE)
target_compile_options(corvellan_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(CORVELLAN_SANITIZE)
  # Unoptimised, with assertions, whatever the build type: configured as
  # RelWithDebInfo (tools/test.sh), the test programs' objects are the normal
  # build's (tests/CMakeLists.txt).
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-O0 -UNDEBUG)
  endif()
  # A section a function lets tools/check_reachability.py see, through the
  # linker's garbage collection, which functions the shipped programs reach;
  # unoptimised, none is inlined away.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -ffunction-sections)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(CORVELLAN_SANITIZED=1)
  # A float converted to an integer type that cannot hold it: not part of
  # "undefined" on every compiler.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fsanitize=float-cast-overflow CORVELLAN_HAS_FLOAT_CAST_CHECK)
  if(CORVELLAN_HAS_FLOAT_CAST_CHECK)
    add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
endif()

# ThreadSanitizer replaces the allocator underneath the memory manager as the
# other sanitizers do; the runner's global new and delete stay in front of it.
# The address sanitizer's interface is not there, hence no CORVELLAN_SANITIZED.
if(CORVELLAN_TSAN)
  if(CORVELLAN_SANITIZE OR CORVELLAN_FUZZ)
    message(FATAL_ERROR "CORVELLAN_TSAN cannot be combined with the address sanitizer builds")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(CORVELLAN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  add_compile_definitions(CORVELLAN_SANITIZED=1)
endif()

# Every source folder of a library is globbed, so that adding a file to a
# subsystem needs no edit here.
function(corvellan_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
