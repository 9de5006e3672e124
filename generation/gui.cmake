# The generation work of the main window: the run, the command runner, the
# progress console, the output dialog, style sheets and colour helpers.
set(generation_dir ${PROJECT_SOURCE_DIR}/generation)
list(APPEND TAVRIN_GUI_SOURCES
  ${generation_dir}/colorconvert.cpp ${generation_dir}/colorconvert.h
  ${generation_dir}/buildpublish.cpp ${generation_dir}/buildpublish.h
  ${generation_dir}/folderclearing.cpp ${generation_dir}/folderclearing.h
  ${generation_dir}/commandrunner.cpp ${generation_dir}/commandrunner.h
  ${generation_dir}/consoleline.cpp ${generation_dir}/consoleline.h
  ${generation_dir}/extensionrules.cpp ${generation_dir}/extensionrules.h
  ${generation_dir}/extensions2.cpp ${generation_dir}/extensions2.h
  ${generation_dir}/generate.cpp ${generation_dir}/generate.h
  ${generation_dir}/generaterun.cpp ${generation_dir}/generaterun.h
  ${generation_dir}/languagefiles.cpp ${generation_dir}/languagefiles.h
  ${generation_dir}/progressfrm.cpp ${generation_dir}/progressfrm.h
  ${generation_dir}/stylesheets.cpp ${generation_dir}/stylesheets.h
  ${generation_dir}/windowstate.cpp ${generation_dir}/windowstate.h
)
