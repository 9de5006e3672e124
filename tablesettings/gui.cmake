include_guard(GLOBAL)
# The table and field settings: type classes, decision rules and the grids' helpers join the main
# window library (included by app/CMakeLists.txt).
list(APPEND TAVRIN_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/clickrules.cpp ${CMAKE_CURRENT_LIST_DIR}/clickrules.h
  ${CMAKE_CURRENT_LIST_DIR}/fieldinspectorrules.cpp ${CMAKE_CURRENT_LIST_DIR}/fieldinspectorrules.h
  ${CMAKE_CURRENT_LIST_DIR}/fieldlists.cpp ${CMAKE_CURRENT_LIST_DIR}/fieldlists.h
  ${CMAKE_CURRENT_LIST_DIR}/fieldgridcolumns.cpp ${CMAKE_CURRENT_LIST_DIR}/fieldgridcolumns.h
  ${CMAKE_CURRENT_LIST_DIR}/fieldtypes.cpp ${CMAKE_CURRENT_LIST_DIR}/fieldtypes.h
  ${CMAKE_CURRENT_LIST_DIR}/frmmultipage.cpp ${CMAKE_CURRENT_LIST_DIR}/frmmultipage.h
  ${CMAKE_CURRENT_LIST_DIR}/inspectormaps.cpp ${CMAKE_CURRENT_LIST_DIR}/inspectormaps.h
)
