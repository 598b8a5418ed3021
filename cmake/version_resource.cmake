# version_resource.cmake -- cinder_version_resource(TARGET FILE-NAME DESCRIPTION): the Windows
# file TARGET builds carries the version of project() in its VERSIONINFO resource, with its
# own file name and description (app/version.rc.in). Windows build only.
function(cinder_version_resource target file_name description)
  set(CINDER_FILE_NAME ${file_name})
  get_filename_component(CINDER_FILE_STEM ${file_name} NAME_WE)
  set(CINDER_FILE_DESCRIPTION ${description})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/app/version.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()
