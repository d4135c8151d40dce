# The CMake functions of md3tools, for a game's build: the same from
# find_package(md3tools), add_subdirectory and FetchContent.
#
# md3tools_glob_models(VAR DIR [RECURSE] [SKIP_UNSAFE_NAMES])
#
#   Sets VAR to the models in the folder DIR (a relative path is taken from
#   the current source folder), and with RECURSE in every folder below it, as
#   the tools find them: every file whose name ends in ".md3", in any letter
#   case (Ship.MD3 too). The paths are absolute and sorted. The glob is
#   CONFIGURE_DEPENDS: a model added or deleted makes the next build configure
#   again.
#   A model whose name md3tools_add_side_files refuses (below) is refused
#   here, with a message that names it and the character. With
#   SKIP_UNSAFE_NAMES it is named in a warning instead, once at each
#   configure, and left out, so that one such model does not stop the build
#   of all the others.
#   A name that holds a double quote, "\", "${", "$ENV{" or any "$NAME{" is
#   refused even with SKIP_UNSAFE_NAMES: CMake checks a CONFIGURE_DEPENDS
#   glob at each build by reading the names it found as CMake code, where
#   these are read as something else, so the build would configure again
#   and again; such a model can be given to md3tools_add_side_files by name
#   (but for "\" where it is no folder separator).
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
#   parallel. A cross build (mingw-w64 from Linux, a console's toolchain)
#   cannot run the sidecheck it builds: it names the build machine's in
#   MD3TOOLS_SIDECHECK_EXECUTABLE (a cache variable: the path of a sidecheck
#   installed there), which every step then runs; without it, such a build
#   runs its own sidecheck only under the emulator of its toolchain
#   (CMAKE_CROSSCOMPILING_EMULATOR) and stops at configure time where there
#   is none. A step prints nothing when all is well, and fails, naming the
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
#   Every name that is not refused builds. A name that cannot pass safely
#   through CMake into the generator's build files is refused when CMake
#   configures, with a message that names the model and the character, so
#   that no name ever reaches a build file as anything but a name (no make
#   variable, Ninja escape or CMake variable reference is ever expanded from
#   it):
#   - with any generator: a line end or another control character, "#",
#     "<" and ">" (CMake refuses them in a step's output), "[", "]" and ";"
#     (they change how a CMake list is split), and "\" where it is no folder
#     separator (not on Windows);
#   - with Ninja: "|", for which Ninja has no escape in a path;
#   - with Makefiles: ":" and "|", which make reads in a rule as its own, "*"
#     and "?", which it expands to the files they match, and "%", which makes
#     the rule of the side files a pattern rule that no longer follows the
#     model.
#   Everything else builds as any other name: spaces, "$", "$(", "@VAR@",
#   "'", a double quote, a backquote, "&", "(", "=", "!", "{", letters
#   beyond ASCII, and with Ninja ":", "*", "?" and "%". (md3tools_glob_models
#   refuses a few more, above.)
#   CMake writes "$(NAME)" into a step's command line untouched, for make to
#   expand as its variable (and Ninja to refuse), and leaves "?" and "{" there
#   for the shell to expand: a step whose paths hold "$(", "?" or "{" (or "%"
#   on Windows, for cmd.exe) reads them from a file written when CMake
#   configures, through this file run as a script, so that it is two
#   processes, cmake and sidecheck.
include_guard(GLOBAL)

# Run as a script, cmake -P md3toolsFunctions.cmake STEP SIDECHECK, this file
# is the build step of a model whose paths a command line cannot carry: STEP
# is the file in which md3tools_add_side_files wrote sidecheck's arguments.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  include("${CMAKE_ARGV3}")
  execute_process(COMMAND "${CMAKE_ARGV4}" ${md3tools_arguments} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "sidecheck failed (${status})")
  endif()
  return()
endif()

# The control characters, for the names no build file can hold (NUL cannot
# be in a CMake string at all).
function(md3tools_control_characters result)
  string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127 characters)
  set(${result} "${characters}" PARENT_SCOPE)
endfunction()

# The characters of a path that the current generator cannot write into its
# build file as a name, as a regular expression's bracket expression, and
# why, for a message.
function(md3tools_unsafe_characters result why)
  md3tools_control_characters(control)
  # CMake refuses "#", "<" and ">" in a step's output; "[", "]" and ";"
  # change where a CMake list is split.
  # (The "]" first: a regular expression's bracket expression holds them.)
  set(unsafe "]${control}#<>[;")
  # CMake takes a backslash for a folder separator, which it is on Windows
  # alone.
  if(NOT CMAKE_HOST_WIN32)
    string(APPEND unsafe "\\")
  endif()
  if(CMAKE_GENERATOR MATCHES "Ninja")
    # Ninja has no escape for "|" in a path.
    string(APPEND unsafe "|")
  elseif(CMAKE_GENERATOR MATCHES "Makefiles")
    # make reads ":" and "|" in a rule as its own, expands "*" and "?" in a
    # rule's inputs to the files they match, and takes a rule whose output
    # holds "%" for a pattern rule, which does not run again when the model
    # changes.
    string(APPEND unsafe ":|*?%")
  endif()
  set(${result} "${unsafe}" PARENT_SCOPE)
  set(${why} "which cannot pass safely through CMake into the build files of the ${CMAKE_GENERATOR} generator"
      PARENT_SCOPE)
endfunction()

# What CMake writes into a step's command line as it is, though the line
# would then not carry the path as it is, as a regular expression: "$(NAME)",
# which make expands as its variable and Ninja refuses, "?" and "{", which
# the shell expands (to the files that match, and a list), and on Windows
# "%", with which cmd.exe names a variable.
function(md3tools_command_line_characters result)
  set(characters "\\$\\(|[?{]")
  if(CMAKE_HOST_WIN32)
    set(characters "${characters}|%")
  endif()
  set(${result} "${characters}" PARENT_SCOPE)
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

# Stops configure with a message that names `path` and what of it matches
# the regular expression `pattern`, and `why` that cannot be; with `skip`,
# names them in a warning instead.
function(md3tools_refuse_name caller what path pattern why skip)
  string(REGEX MATCH "${pattern}" character "${path}")
  md3tools_control_characters(control)
  if(character MATCHES "^[${control}]$")
    md3tools_shown(named "${character}")
    set(named "the control character ${named}")
  else()
    set(named "\"${character}\"")
  endif()
  md3tools_shown(shown "${path}")
  if(skip)
    message(WARNING "${caller}: left out the ${what} ${shown} (SKIP_UNSAFE_NAMES): it holds ${named}, ${why}; rename "
                    "it to build it")
  else()
    message(FATAL_ERROR "${caller}: the ${what} ${shown} holds ${named}, ${why}; rename it")
  endif()
endfunction()

# Names hold "[", "]" and ";", which change how CMake splits a list: in an
# escaped list they are written with the escape character, ASCII 1 (itself
# written twice), so that every list operation splits it between the names
# alone. "\1a" stands for that character, "\1b" for "[", "\1c" for "]" and
# "\1d" for a ";" within a name.
function(md3tools_escape_names result names)
  string(ASCII 1 escape)
  string(REPLACE "${escape}" "${escape}a" names "${names}")
  string(REPLACE "[" "${escape}b" names "${names}")
  string(REPLACE "]" "${escape}c" names "${names}")
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

function(md3tools_unescape_name result name)
  string(ASCII 1 escape)
  string(REPLACE "${escape}b" "[" name "${name}")
  string(REPLACE "${escape}c" "]" name "${name}")
  string(REPLACE "${escape}d" ";" name "${name}")
  string(REPLACE "${escape}a" "${escape}" name "${name}")
  set(${result} "${name}" PARENT_SCOPE)
endfunction()

# The check of models' names that every function here makes: sets `result`
# to the models of the escaped list `names` (md3tools_escape_names) whose
# paths the generator's build files can hold (md3tools_unsafe_characters),
# which are therefore written as they are. The first model that holds what
# they cannot stops configure, named with what it holds; with `skip` each is
# named in a warning instead and left out. The list is looked at whole: only
# the models refused are looked at one by one.
function(md3tools_take_names result caller names skip)
  md3tools_unsafe_characters(unsafe why)
  set(refused "${names}")
  list(FILTER refused INCLUDE REGEX "[${unsafe}]")
  if(refused)
    list(FILTER names EXCLUDE REGEX "[${unsafe}]")
    foreach(name IN LISTS refused)
      md3tools_unescape_name(name "${name}")
      md3tools_refuse_name(${caller} model "${name}" "[${unsafe}]" "${why}" "${skip}")
    endforeach()
  endif()
  set(${result} "${names}" PARENT_SCOPE)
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
  cmake_parse_arguments(PARSE_ARGV 2 arg "RECURSE;SKIP_UNSAFE_NAMES" "" "")
  set(caller md3tools_glob_models)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${caller}: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REGEX REPLACE "/$" "" dir "${dir}")
  # What CMake's own check of the glob at each build reads as CMake code:
  # a quote ends the name, a backslash starts an escape, and "${", "$ENV{"
  # or "$NAME{" is a variable (or an error). No glob can hold such a name,
  # not even to leave it out.
  set(unrecordable "[\"\\\\]|\\$[A-Za-z0-9_]*{")
  string(CONCAT unrecordable_why "which CMake's own check of a CONFIGURE_DEPENDS glob reads as CMake code at each "
                "build, so that the build would configure again and again; no glob can hold it, not even to leave it "
                "out (SKIP_UNSAFE_NAMES), but md3tools_add_side_files builds it given by name")
  if(dir MATCHES "${unrecordable}")
    md3tools_refuse_name(${caller} folder "${dir}" "${unrecordable}" "${unrecordable_why}" FALSE)
  endif()
  if(arg_RECURSE)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  # Only the models' names are globbed, so that side files made beside them
  # never make the build configure again.
  file(${glob} models LIST_DIRECTORIES false CONFIGURE_DEPENDS "${dir}/*.[mM][dD]3")
  # A name with ";" comes back in pieces: the ";" between two models is the
  # one between a ".md3" and the folder, and every other is escaped.
  string(ASCII 1 escape)
  md3tools_escape_names(models "${models}")
  md3tools_escape_names(below "${dir}/")
  md3tools_regex_escape(below "${below}")
  string(REGEX REPLACE "(\\.[mM][dD]3);(${below})" "\\1${escape}s\\2" models "${models}")
  string(REPLACE ";" "${escape}d" models "${models}")
  string(REPLACE "${escape}s" ";" models "${models}")
  if(models MATCHES "${unrecordable}")
    set(unrecorded "${models}")
    list(FILTER unrecorded INCLUDE REGEX "${unrecordable}")
    list(GET unrecorded 0 model)
    md3tools_unescape_name(model "${model}")
    md3tools_refuse_name(${caller} model "${model}" "${unrecordable}" "${unrecordable_why}" FALSE)
  endif()
  md3tools_take_names(models ${caller} "${models}" "${arg_SKIP_UNSAFE_NAMES}")
  set(${var} "${models}" PARENT_SCOPE)
endfunction()

# The sidecheck that the steps run: sets `command` to what a step's command
# and its dependencies name, and `file` to its path for a step run through
# this file as a script. The build machine's, where
# MD3TOOLS_SIDECHECK_EXECUTABLE names it; otherwise md3tools::sidecheck,
# which a cross build can run only under an emulator.
function(md3tools_sidecheck caller command file)
  set(MD3TOOLS_SIDECHECK_EXECUTABLE "" CACHE FILEPATH
      "The sidecheck that the side files' steps run, one of the build machine (for a cross build)")
  if(MD3TOOLS_SIDECHECK_EXECUTABLE)
    if(NOT IS_ABSOLUTE "${MD3TOOLS_SIDECHECK_EXECUTABLE}" OR NOT EXISTS "${MD3TOOLS_SIDECHECK_EXECUTABLE}"
       OR IS_DIRECTORY "${MD3TOOLS_SIDECHECK_EXECUTABLE}")
      message(FATAL_ERROR "${caller}: MD3TOOLS_SIDECHECK_EXECUTABLE is ${MD3TOOLS_SIDECHECK_EXECUTABLE}, which is "
                          "no program: name the sidecheck of this machine by its absolute path")
    endif()
    set(${command} "${MD3TOOLS_SIDECHECK_EXECUTABLE}" PARENT_SCOPE)
    set(${file} "${MD3TOOLS_SIDECHECK_EXECUTABLE}" PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET md3tools::sidecheck)
    message(FATAL_ERROR "${caller}: md3tools::sidecheck is not known: find_package(md3tools), add_subdirectory or "
                        "FetchContent_MakeAvailable of md3tools first")
  endif()
  get_target_property(emulator md3tools::sidecheck CROSSCOMPILING_EMULATOR)
  if(CMAKE_CROSSCOMPILING AND NOT emulator)
    message(FATAL_ERROR "${caller}: this is a cross build for ${CMAKE_SYSTEM_NAME}, whose sidecheck cannot run on "
                        "this machine, and its toolchain sets no emulator for it: name this machine's sidecheck with "
                        "-DMD3TOOLS_SIDECHECK_EXECUTABLE=/path/to/sidecheck")
  endif()
  set(${command} md3tools::sidecheck PARENT_SCOPE)
  set(${file} $<TARGET_FILE:md3tools::sidecheck> PARENT_SCOPE)
endfunction()

function(md3tools_add_side_files target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BESIDE_MODELS;EXCLUDE_FROM_ALL" "OUTPUT_DIRECTORY;BASE_DIRECTORY;OUTPUTS;COMMENT"
                        "")
  set(caller md3tools_add_side_files)
  md3tools_sidecheck(${caller} sidecheck sidecheck_file)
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
  md3tools_unsafe_characters(unsafe why)
  foreach(what IN ITEMS COMMENT base out)
    if(what STREQUAL "COMMENT")
      set(text "${arg_COMMENT}")
    else()
      set(text "${${what}}")
    endif()
    if(text MATCHES "[${unsafe}]")
      md3tools_refuse_name(${caller} "${what}" "${text}" "[${unsafe}]" "${why}" FALSE)
    endif()
  endforeach()
  # A name given with "\;" is the only one that comes in holding ";".
  if(models MATCHES "[^;]*\\\\;[^;]*")
    string(REPLACE "\\;" ";" model "${CMAKE_MATCH_0}")
    md3tools_refuse_name(${caller} model "${model}" ";" "${why}" FALSE)
  endif()
  md3tools_escape_names(escaped "${models}")
  md3tools_take_names(escaped ${caller} "${escaped}" FALSE)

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
  # A step whose paths a command line cannot carry as they are reads them
  # from a file written here, through this file run as a script (above).
  md3tools_command_line_characters(script)
  set(steps "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.md3tools")
  foreach(model stem name IN ZIP_LISTS models stems shown)
    set(command ${sidecheck} -q --update ${stamp} --bounds-file "${stem}bounds" --tag-file "${stem}tag" --
                "${model}")
    if(model MATCHES "${script}" OR stem MATCHES "${script}")
      # (No name holds "]": each path is one bracket argument.)
      string(MD5 step "${stem}")
      set(step "${steps}/${step}.cmake")
      file(WRITE "${step}" "set(md3tools_arguments -q --update ${stamp} --bounds-file [==[${stem}bounds]==] "
                           "--tag-file [==[${stem}tag]==] -- [==[${model}]==])\n")
      set(command "${CMAKE_COMMAND}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" "${step}"
                  "${sidecheck_file}")
    endif()
    add_custom_command(
      OUTPUT "${stem}bounds" "${stem}tag"
      COMMAND ${command}
      DEPENDS "${model}" ${sidecheck}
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
