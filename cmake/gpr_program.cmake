# How the suite declares its programs and tools.
#
#   gpr_add_program(<name> MAIN <file> [MODULES <file or pattern> ...]
#                   [LIBRARIES <target> ...])
#
# builds the executable <name> from its MAIN source over the static library
# <name>_core, which holds every other module of the program (so that tests
# link exactly the code the program runs).  MODULES are file names or glob
# patterns relative to the calling folder (`wavework_*.cpp`), so a module
# added under the program's naming pattern joins without a CMake edit; a
# pattern that matches nothing is an error, and MAIN is never a module.
# LIBRARIES are what the core needs; the executable gets them through it.
# A program that is still a single source gets an interface core, which
# carries its folder and libraries until it has modules of its own.
#
# A folder may declare several programs.  Each core is recorded under the
# folder it is declared in (see gpr_program_cores), so the tests of a folder
# can link every program core of the source folder they mirror.
function(gpr_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN" "MODULES;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_MAIN)
    message(FATAL_ERROR "gpr_add_program(${name}): expected MAIN <file> [MODULES ...] [LIBRARIES ...], "
                        "got: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(main ${CMAKE_CURRENT_SOURCE_DIR}/${arg_MAIN})
  if(NOT EXISTS ${main})
    message(FATAL_ERROR "gpr_add_program(${name}): main source ${arg_MAIN} not found")
  endif()
  set(modules "")
  foreach(pattern IN LISTS arg_MODULES)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT found)
      message(FATAL_ERROR "gpr_add_program(${name}): no module matches ${pattern}")
    endif()
    list(APPEND modules ${found})
  endforeach()
  list(REMOVE_DUPLICATES modules)
  list(REMOVE_ITEM modules ${main})

  if(modules)
    add_library(${name}_core STATIC ${modules})
    set(scope PUBLIC)
  else()
    add_library(${name}_core INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name}_core ${scope} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core ${scope} ${arg_LIBRARIES})

  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${name}_core)

  gpr_folder_key(${CMAKE_CURRENT_SOURCE_DIR} key)
  set_property(GLOBAL APPEND PROPERTY GPR_PROGRAM_CORES_${key} ${name}_core)
  # The suite's programs (those under programs/, not the project's tools),
  # listed for the tests that hold the manual against them.
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^programs/")
    set_property(GLOBAL APPEND PROPERTY GPR_PROGRAM_NAMES ${name})
  endif()
endfunction()

# gpr_program_cores(<folder relative to the source root> <out-var>): the cores
# of every program declared in that folder (empty when it declares none).
function(gpr_program_cores folder out)
  gpr_folder_key(${CMAKE_SOURCE_DIR}/${folder} key)
  get_property(cores GLOBAL PROPERTY GPR_PROGRAM_CORES_${key})
  set(${out} ${cores} PARENT_SCOPE)
endfunction()

function(gpr_folder_key dir out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  string(MAKE_C_IDENTIFIER "${rel}" key)
  set(${out} ${key} PARENT_SCOPE)
endfunction()

# Adds every subfolder of the calling folder that has a CMakeLists.txt, so a
# new program or tool folder joins the build as soon as it has one.
function(gpr_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# gpr_add_executables_target(<target> <folder> ...): a target that builds every
# executable declared in the folders (and their subfolders), whichever way it
# was declared, and nothing else.
function(gpr_add_executables_target target)
  add_custom_target(${target})
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        add_dependencies(${target} ${t})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
  endwhile()
endfunction()
