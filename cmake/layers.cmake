# Layering check: a library may include only its own headers and those of the libraries it
# links (directly or through them), each named by its path from the repository root; only
# platform/ may include the headers of the operating system and of third-party libraries. Each
# library's build depends on its check, so a wrong-way include fails the build.

set(GAME_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# A target's sources as absolute paths.
function(_game_layer_sources target out)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(files)
  foreach(s IN LISTS sources)
    if(NOT IS_ABSOLUTE ${s})
      set(s ${srcdir}/${s})
    endif()
    list(APPEND files ${s})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The repository folders a target's own files live in: the folders of its sources.
function(_game_layer_dirs target out)
  _game_layer_sources(${target} sources)
  set(dirs)
  foreach(s IN LISTS sources)
    get_filename_component(d ${s} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${d})
    list(APPEND dirs ${rel})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# The targets of ours that a target links, directly or through the ones it links.
function(_game_layer_links target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(links ${t} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(l IN LISTS links)
      if(l IN_LIST GAME_LAYERED_TARGETS AND NOT l IN_LIST seen)
        list(APPEND seen ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(game_check_layers)
  foreach(target IN LISTS GAME_LAYERED_TARGETS)
    _game_layer_dirs(${target} own)
    set(allowed ${own})
    _game_layer_links(${target} links)
    foreach(l IN LISTS links)
      _game_layer_dirs(${l} d)
      list(APPEND allowed ${d})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    # Its sources, and the headers of its folders except those whose source is another's.
    _game_layer_sources(${target} files)
    foreach(d IN LISTS own)
      file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.h)
      foreach(h IN LISTS headers)
        string(REGEX REPLACE "\\.h$" ".cpp" source ${h})
        if(NOT EXISTS ${source} OR source IN_LIST files)
          list(APPEND files ${h})
        endif()
      endforeach()
    endforeach()
    set(stamp ${CMAKE_BINARY_DIR}/layers/${target}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} "-DROOT=${CMAKE_SOURCE_DIR}" "-DTARGET=${target}"
              "-DALLOWED=${allowed}" "-DFILES=${files}" "-DSTAMP=${stamp}" -P ${GAME_LAYER_SCRIPT}
      DEPENDS ${files} ${GAME_LAYER_SCRIPT}
      COMMENT "Checking the includes of ${target}"
      VERBATIM)
    add_custom_target(${target}_layers DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layers)
  endforeach()
endfunction()
