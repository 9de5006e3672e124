include_guard(GLOBAL)
# The Database pane, the object tree commands and the filter editor join the main window library
# (included by database/gui.cmake).
list(APPEND TAVRIN_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/clientobjecttreeengine.cpp ${CMAKE_CURRENT_LIST_DIR}/clientobjecttreeengine.h
  ${CMAKE_CURRENT_LIST_DIR}/databasepane.cpp ${CMAKE_CURRENT_LIST_DIR}/databasepane.h
  ${CMAKE_CURRENT_LIST_DIR}/objectkinds.cpp ${CMAKE_CURRENT_LIST_DIR}/objectkinds.h
  ${CMAKE_CURRENT_LIST_DIR}/objecttreeengine.cpp ${CMAKE_CURRENT_LIST_DIR}/objecttreeengine.h
  ${CMAKE_CURRENT_LIST_DIR}/objecttreeimages.cpp ${CMAKE_CURRENT_LIST_DIR}/objecttreeimages.h
  ${CMAKE_CURRENT_LIST_DIR}/settingcommands.cpp ${CMAKE_CURRENT_LIST_DIR}/settingcommands.h
  ${CMAKE_CURRENT_LIST_DIR}/sqlbuilderform.cpp ${CMAKE_CURRENT_LIST_DIR}/sqlbuilderform.h
  ${CMAKE_CURRENT_LIST_DIR}/treefinders.cpp ${CMAKE_CURRENT_LIST_DIR}/treefinders.h
)

# The images are SVG drawings rendered at run time.
find_package(Qt6 REQUIRED COMPONENTS Svg)
function(tavrin_link_database_pane)
  target_link_libraries(tavrin_gui PUBLIC Qt6::Svg)
endfunction()
cmake_language(DEFER CALL tavrin_link_database_pane)
