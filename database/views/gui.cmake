include_guard(GLOBAL)
# Database views and custom views: the view statements, the query builder's model and widget, and
# the query builder dialog join the main window library (included by database/gui.cmake).
list(APPEND TAVRIN_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmquerybuilder.cpp ${CMAKE_CURRENT_LIST_DIR}/frmquerybuilder.h
  ${CMAKE_CURRENT_LIST_DIR}/querybuilderwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/querybuilderwidget.h
  ${CMAKE_CURRENT_LIST_DIR}/querymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/querymodel.h
  ${CMAKE_CURRENT_LIST_DIR}/sqltokens.cpp ${CMAKE_CURRENT_LIST_DIR}/sqltokens.h
  ${CMAKE_CURRENT_LIST_DIR}/viewstatements.cpp ${CMAKE_CURRENT_LIST_DIR}/viewstatements.h
)
