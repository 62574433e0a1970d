# The layers of src/, lowest first: a file may include its own folder's headers and those of
# a lower layer, never one above it nor one beside it (a different folder of the same
# layer). Folders with a library of their own below their parent (platform/base,
# voice/murmur, world/formats) are layers of their own.
#
# Used at configure time (kvo_check_layers) and as the ctest "layers.includes":
#   cmake -DKVO_SRC=<src dir> -P cmake/CheckLayers.cmake
set(KVO_LAYERS
  platform/base 0   picture 1   platform 2
  text 10
  storage 20   net 20   voice/murmur 25
  wire 30
  world/formats 35   world 40
  protocol 50
  game 60
  automation 70   voice 70
  shell 80
  app 90)

# The layer (folder and level) a path under src/ belongs to: its longest listed prefix.
function(kvo_layer_of path out_name out_level)
  set(best "")
  set(best_level "")
  list(LENGTH KVO_LAYERS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET KVO_LAYERS ${i} name)
    list(GET KVO_LAYERS ${j} level)
    string(LENGTH "${name}" len)
    string(LENGTH "${best}" best_len)
    string(FIND "${path}/" "${name}/" at)
    if(at EQUAL 0 AND len GREATER best_len)
      set(best "${name}")
      set(best_level "${level}")
    endif()
  endforeach()
  set(${out_name} "${best}" PARENT_SCOPE)
  set(${out_level} "${best_level}" PARENT_SCOPE)
endfunction()

# Fails with every upward or sideways include found under `src`.
function(kvo_check_layers src)
  file(GLOB_RECURSE files RELATIVE ${src} ${src}/*.h ${src}/*.cpp ${src}/*.inl)
  set(bad "")
  foreach(file ${files})
    get_filename_component(dir ${file} DIRECTORY)
    if(NOT DEFINED layer_name_${dir})
      kvo_layer_of(${dir} layer_name_${dir} layer_level_${dir})
    endif()
    set(own ${layer_name_${dir}})
    set(own_level ${layer_level_${dir}})
    if(own STREQUAL "")
      list(APPEND bad "${file}: in no layer (add its folder to KVO_LAYERS)")
      continue()
    endif()
    file(STRINGS ${src}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
      if(NOT EXISTS ${src}/${inc})
        continue()  # a header beside the file or outside src/
      endif()
      get_filename_component(inc_dir ${inc} DIRECTORY)
      if(NOT DEFINED layer_name_${inc_dir})
        kvo_layer_of(${inc_dir} layer_name_${inc_dir} layer_level_${inc_dir})
      endif()
      set(other ${layer_name_${inc_dir}})
      set(other_level ${layer_level_${inc_dir}})
      if(other STREQUAL own OR other STREQUAL "")
        continue()
      endif()
      if(other_level GREATER own_level)
        list(APPEND bad "${file} includes ${inc}: ${own} (${own_level}) is below ${other} (${other_level})")
      elseif(other_level EQUAL own_level)
        list(APPEND bad "${file} includes ${inc}: ${own} and ${other} are beside each other")
      endif()
    endforeach()
  endforeach()
  if(bad)
    list(JOIN bad "\n  " text)
    message(FATAL_ERROR "Includes against the layers of src/:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED KVO_SRC)
  kvo_check_layers(${KVO_SRC})
endif()
