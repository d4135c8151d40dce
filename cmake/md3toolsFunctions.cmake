# The CMake functions of md3tools, for a game's build: the same from
# find_package(md3tools), add_subdirectory and FetchContent.
#
# md3tools_glob_models(VAR DIR [RECURSE])
#
#   Sets VAR to the models in the folder DIR (a relative path is taken from
#   the current source folder), and with RECURSE in every folder below it, as
#   the tools find them: every file whose name ends in ".md3", in any letter
#   case (Ship.MD3 too). The paths are absolute and sorted. The glob is
#   CONFIGURE_DEPENDS: a model added or deleted makes the next build configure
#   again. A name that holds ";" cannot pass through a CMake list and is
#   refused, with a message that names it.
#
# md3tools_add_side_files(TARGET MODEL... [OUTPUT_DIRECTORY DIR | BESIDE_MODELS]
#                         [BASE_DIRECTORY DIR] [OUTPUTS VAR] [EXCLUDE_FROM_ALL]
#                         [COMMENT TEXT])
#
#   Makes the target TARGET, which keeps the side files of each MODEL (a
#   relative path is taken from the current source folder) as extentgen and
#   attachgen would write them: NAME.bounds and NAME.tag for NAME.md3.
#   - By default they go into the build tree, under OUTPUT_DIRECTORY (default
#     ${CMAKE_CURRENT_BINARY_DIR}), at each model's path relative to
#     BASE_DIRECTORY (default ${CMAKE_CURRENT_SOURCE_DIR}): models/ship.md3
#     gives ${OUTPUT_DIRECTORY}/models/ship.bounds. A clean removes them and
#     nothing else. A model outside BASE_DIRECTORY is refused.
#   - BESIDE_MODELS puts them beside each model instead, as the tools do; a
#     clean then removes them from there too.
#   - OUTPUTS VAR sets VAR to the side files' paths, for steps that use
#     them: the bounds files in the order of the models, then the tag files.
#     The target of such a step also needs add_dependencies(IT TARGET):
#     Makefiles otherwise copy the side files' steps into it, and a parallel
#     make may run a model's step in both targets at once.
#   - EXCLUDE_FROM_ALL leaves TARGET out of the default build.
#   - COMMENT TEXT: what the build prints for each step, before the model's
#     path (default "Side files of").
#   Each model is one build step, one process: the sidecheck of md3tools
#   (md3tools::sidecheck) with --update, writing the model's side files where
#   they go, so the generator runs the steps of changed models alone, in
#   parallel. A step prints nothing when all is well, and fails, naming the
#   model and why, when a tool refuses the model.
#   A step never moves a side file's time needlessly: one that is current
#   keeps it. With Ninja, which looks again at a step's outputs after it runs
#   (restat), that is all: when a model is touched but its side files come
#   out the same, what is built from them is not built again. Other
#   generators compare times alone, so there the step also gives a current
#   side file that is older than its model the model's time (--stamp): the
#   step is then done, and what is built from that side file is built again.
#   The side files of a model that is no longer given are removed when the
#   build configures again, where they lie in the build tree; beside the
#   models they are left, and a warning names them.
#   A name that cannot pass safely through CMake into the generator's build
#   files is refused when CMake configures, with a message that names the
#   model and the character, so that no name ever reaches a build file as
#   anything but a name: a line end or another control character, "#", "<",
#   ">", a double quote, "[", "]" or ";" with any generator, "\" where it is
#   no folder separator (not on Windows), "|" with Ninja, and ":", "|", "*"
#   and "?" with Makefiles. Spaces, "$", "%", "'", "&", "(", "=", "!" and
#   letters beyond ASCII build as any other name.
include_guard(GLOBAL)

# The control characters, for the names no build file can hold (NUL cannot
# be in a CMake string at all).
string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
       md3tools_control_characters)

# The characters of a path that the current generator cannot write into its
# build file as a name, as a regular expression's bracket expression, and the
# words for each that is no control character.
function(md3tools_unsafe_characters result)
  # CMake refuses "#", "<" and ">" in a step's output; a quote breaks the
  # check of a CONFIGURE_DEPENDS glob; "[" and "]" change where a CMake list
  # is split.
  # (The "]" first: a regular expression's bracket expression holds them.)
  set(unsafe "]${md3tools_control_characters}#<>\"[")
  # CMake takes a backslash for a folder separator, which it is on Windows
  # alone.
  if(NOT CMAKE_HOST_WIN32)
    string(APPEND unsafe "\\")
  endif()
  if(CMAKE_GENERATOR MATCHES "Ninja")
    # Ninja has no escape for "|" in a path.
    string(APPEND unsafe "|")
  elseif(CMAKE_GENERATOR MATCHES "Makefiles")
    # make reads ":" and "|" in a rule as its own, and expands "*" and "?"
    # in a rule's inputs to the files they match.
    string(APPEND unsafe ":|*?")
  endif()
  set(${result} "${unsafe}" PARENT_SCOPE)
endfunction()

# `text` with its control characters written as escapes, to be shown in a
# message.
function(md3tools_shown result text)
  foreach(code RANGE 1 31)
    string(ASCII ${code} character)
    math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x(.)$" "0\\1" hex "${hex}")
    string(REGEX REPLACE "^0x" "" hex "${hex}")
    string(REPLACE "${character}" "\\x${hex}" text "${text}")
  endforeach()
  string(ASCII 127 delete)
  string(REPLACE "${delete}" "\\x7f" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Fails with a message that names `path` and the first character of it that
# `unsafe` holds.
function(md3tools_refuse_name caller what path unsafe)
  string(REGEX MATCH "[${unsafe}]" character "${path}")
  if(character MATCHES "^[${md3tools_control_characters}]$")
    md3tools_shown(named "${character}")
    set(named "the control character ${named}")
  else()
    set(named "\"${character}\"")
  endif()
  md3tools_shown(shown "${path}")
  message(FATAL_ERROR "${caller}: the ${what} ${shown} holds ${named}, which cannot pass safely through CMake "
                      "into the build files of the ${CMAKE_GENERATOR} generator; rename it")
endfunction()

# `text` as a regular expression that matches it alone.
function(md3tools_regex_escape result text)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# The first of `paths` that does not lie below the folder `folder`, or "".
function(md3tools_first_not_below result folder paths)
  md3tools_regex_escape(below "${folder}/")
  list(FILTER paths EXCLUDE REGEX "^${below}")
  set(first "")
  if(paths)
    list(GET paths 0 first)
  endif()
  set(${result} "${first}" PARENT_SCOPE)
endfunction()

function(md3tools_glob_models var dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "RECURSE" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "md3tools_glob_models: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REGEX REPLACE "/$" "" dir "${dir}")
  if(arg_RECURSE)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  # Only the models' names are globbed, so that side files made beside them
  # never make the build configure again.
  file(${glob} models LIST_DIRECTORIES false CONFIGURE_DEPENDS "${dir}/*.[mM][dD]3")
  # A quote breaks the check of the glob at each build, and "[" or "]" how
  # the list is split.
  if(models MATCHES "[^;]*[][\"][^;]*")
    md3tools_refuse_name(md3tools_glob_models model "${CMAKE_MATCH_0}" "][\"")
  endif()
  # A name with ";" comes back in pieces, each after the first not below
  # the folder.
  md3tools_first_not_below(piece "${dir}" "${models}")
  if(piece)
    message(FATAL_ERROR "md3tools_glob_models: a model in ${dir} holds \";\" in its name (\"...;${piece}\"), which "
                        "a CMake list cannot hold; rename it")
  endif()
  set(${var} "${models}" PARENT_SCOPE)
endfunction()

function(md3tools_add_side_files target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BESIDE_MODELS;EXCLUDE_FROM_ALL" "OUTPUT_DIRECTORY;BASE_DIRECTORY;OUTPUTS;COMMENT"
                        "")
  set(caller md3tools_add_side_files)
  if(NOT TARGET md3tools::sidecheck)
    message(FATAL_ERROR "${caller}: md3tools::sidecheck is not known: find_package(md3tools), add_subdirectory or "
                        "FetchContent_MakeAvailable of md3tools first")
  endif()
  if(arg_BESIDE_MODELS AND DEFINED arg_OUTPUT_DIRECTORY)
    message(FATAL_ERROR "${caller}: OUTPUT_DIRECTORY and BESIDE_MODELS exclude each other")
  endif()
  if(NOT DEFINED arg_COMMENT)
    set(arg_COMMENT "Side files of")
  endif()
  set(base "${CMAKE_CURRENT_SOURCE_DIR}")
  if(DEFINED arg_BASE_DIRECTORY)
    cmake_path(ABSOLUTE_PATH arg_BASE_DIRECTORY BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE
               base)
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}")
  if(DEFINED arg_OUTPUT_DIRECTORY)
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIRECTORY BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
               OUTPUT_VARIABLE out)
  endif()
  string(REGEX REPLACE "/$" "" base "${base}")
  string(REGEX REPLACE "/$" "" out "${out}")
  set(models "${arg_UNPARSED_ARGUMENTS}")

  # Every name is looked at once, all together; the model that holds what
  # cannot be written is looked for only when there is one.
  md3tools_unsafe_characters(unsafe)
  foreach(what IN ITEMS COMMENT base out)
    if(what STREQUAL "COMMENT")
      set(text "${arg_COMMENT}")
    else()
      set(text "${${what}}")
    endif()
    if(text MATCHES "[${unsafe}]")
      md3tools_refuse_name(${caller} "${what}" "${text}" "${unsafe}")
    endif()
  endforeach()
  # (A list that holds "[" is not split as the names were given: the name
  # is found in the whole.)
  if(models MATCHES "[^;]*\\\\;[^;]*")
    string(REPLACE "\\;" ";" model "${CMAKE_MATCH_0}")
    message(FATAL_ERROR "${caller}: the model ${model} holds \";\", which a CMake list cannot hold; rename it")
  elseif(models MATCHES "[^;]*[${unsafe}][^;]*")
    md3tools_refuse_name(${caller} model "${CMAKE_MATCH_0}" "${unsafe}")
  endif()

  # Ninja looks again at a step's outputs after it runs; other generators
  # need outputs no older than the model.
  set(stamp --stamp)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(stamp "")
  endif()

  # Each step of the loop below is one add_custom_command: whatever can be
  # worked out for all the models at once is (a list that grows by one model
  # at a time is copied whole each time, which made configuring grow with the
  # square of the models).
  # The models as absolute paths with no "." or ".." in them: only those that
  # are not are made so one by one.
  md3tools_regex_escape(source "${CMAKE_CURRENT_SOURCE_DIR}")
  if(CMAKE_HOST_WIN32)
    set(relative ";([^A-Za-z/;]|[A-Za-z][^:;]|[A-Za-z]:[^/])|\\\\")
  else()
    set(relative ";[^/;]")
  endif()
  if(";${models}" MATCHES "${relative}" OR models MATCHES "/\\.\\.?(/|;|$)|.//")
    set(normal "")
    set(batch "")
    foreach(model IN LISTS models)
      cmake_path(ABSOLUTE_PATH model BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
      list(APPEND batch "${model}")
      list(LENGTH batch batched)
      if(batched EQUAL 256)
        list(APPEND normal ${batch})
        set(batch "")
      endif()
    endforeach()
    list(APPEND normal ${batch})
    set(models "${normal}")
  endif()
  set(others "${models}")
  list(FILTER others EXCLUDE REGEX "\\.[mM][dD]3$")
  if(others)
    list(GET others 0 other)
    message(FATAL_ERROR "${caller}: ${other} is not a model (*.md3)")
  endif()
  # What the build prints of each model, and where its side files go: the
  # tools name them by putting the extension in place of the model's last
  # three letters.
  if(arg_BESIDE_MODELS)
    set(shown "${models}")
    list(TRANSFORM shown REPLACE "^${source}/" "")
    set(stems "${models}")
    list(TRANSFORM stems REPLACE "...$" "")
  else()
    md3tools_first_not_below(outside "${base}" "${models}")
    if(outside)
      message(FATAL_ERROR "${caller}: the model ${outside} is not in the BASE_DIRECTORY ${base}")
    endif()
    md3tools_regex_escape(below "${base}")
    set(shown "${models}")
    list(TRANSFORM shown REPLACE "^${below}/" "")
    set(stems "${shown}")
    list(TRANSFORM stems REPLACE "...$" "")
    list(TRANSFORM stems PREPEND "${out}/")
  endif()
  foreach(model stem name IN ZIP_LISTS models stems shown)
    add_custom_command(
      OUTPUT "${stem}bounds" "${stem}tag"
      COMMAND md3tools::sidecheck -q --update ${stamp} --bounds-file "${stem}bounds" --tag-file "${stem}tag" --
              "${model}"
      DEPENDS "${model}" md3tools::sidecheck
      COMMENT "${arg_COMMENT} ${name}"
      VERBATIM)
  endforeach()
  set(outputs "${stems}")
  list(TRANSFORM outputs APPEND "bounds")
  set(tags "${stems}")
  list(TRANSFORM tags APPEND "tag")
  list(APPEND outputs ${tags})

  set(all ALL)
  if(arg_EXCLUDE_FROM_ALL)
    set(all "")
  endif()
  add_custom_target(${target} ${all} DEPENDS ${outputs})
  if(DEFINED arg_OUTPUTS)
    set(${arg_OUTPUTS} "${outputs}" PARENT_SCOPE)
  endif()
  md3tools_forget_side_files(${caller} ${target} "${outputs}" "${out}" ${arg_BESIDE_MODELS})
endfunction()

# The side files that the target made at the last configure and makes no
# more (their model was deleted, or is no longer given): removed where they
# lie in the build tree, named in a warning beside the models. What the
# target makes is kept in a list beside its build files.
function(md3tools_forget_side_files caller target outputs out beside)
  set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}.md3tools-side-files.txt")
  set(before "")
  # (Read as bytes: file(STRINGS) would split a name at each letter beyond
  # ASCII. No name holds a line end, ";", "[" or "]".)
  if(EXISTS "${list}")
    file(READ "${list}" before)
    string(REGEX REPLACE "\n$" "" before "${before}")
    string(REPLACE "\n" ";" before "${before}")
  endif()
  if("${before}" STREQUAL "${outputs}")
    return()
  endif()
  string(REPLACE ";" "\n" lines "${outputs}")
  file(WRITE "${list}" "${lines}\n")
  if(NOT before)
    return()
  endif()
  foreach(output IN LISTS outputs)
    set("made ${output}" TRUE)
  endforeach()
  set(gone "")
  foreach(output IN LISTS before)
    if(NOT DEFINED "made ${output}" AND EXISTS "${output}")
      list(APPEND gone "${output}")
    endif()
  endforeach()
  if(NOT gone)
    return()
  endif()
  if(beside)
    list(JOIN gone "\n  " named)
    message(WARNING "${caller}: ${target} no longer makes these side files, whose models are gone or no longer "
                    "given; they stay beside the models (BESIDE_MODELS), and sidecheck reports them as orphans:\n"
                    "  ${named}")
  else()
    file(REMOVE ${gone})
    list(LENGTH gone count)
    message(STATUS "${caller}: removed ${count} side files of ${target} whose models are gone or no longer given")
  endif()
endfunction()
