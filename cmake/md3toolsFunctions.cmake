# md3tools_add_side_files(TARGET MODEL...)
#
# Makes the target TARGET (built by default) that keeps the side files of
# each MODEL (a .md3 file; a relative path is taken from the current source
# folder) as extentgen and attachgen would write them: NAME.bounds and
# NAME.tag beside NAME.md3. Each model is one build step, which runs the
# installed `sidecheck --update MODEL` with the model as its input and its two
# side files as its outputs, so the generator runs the steps of changed
# models alone, in parallel. A step fails, and so does the build, when
# sidecheck finds a problem it cannot mend (a model a tool refuses, say).
function(md3tools_add_side_files target)
  if(NOT TARGET md3tools::sidecheck)
    message(FATAL_ERROR "md3tools_add_side_files: md3tools::sidecheck is not known; find_package(md3tools) first")
  endif()
  set(md3tools_outputs "")
  foreach(model IN LISTS ARGN)
    get_filename_component(model "${model}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT model MATCHES "\\.[mM][dD]3$")
      message(FATAL_ERROR "md3tools_add_side_files: ${model} is not a model (*.md3)")
    endif()
    # The tools name the side files by putting the extension in place of the
    # model's last three letters.
    string(REGEX REPLACE "...$" "bounds" bounds "${model}")
    string(REGEX REPLACE "...$" "tag" tag "${model}")
    # sidecheck leaves a side file that is current as it is; the touch
    # makes both outputs newer than the model, so that the step is done.
    add_custom_command(
      OUTPUT "${bounds}" "${tag}"
      COMMAND md3tools::sidecheck -q --update "${model}"
      COMMAND "${CMAKE_COMMAND}" -E touch_nocreate "${bounds}" "${tag}"
      DEPENDS "${model}" md3tools::sidecheck
      COMMENT "Side files of ${model}"
      VERBATIM)
    list(APPEND md3tools_outputs "${bounds}" "${tag}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${md3tools_outputs})
endfunction()
