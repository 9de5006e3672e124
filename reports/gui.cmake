include_guard(GLOBAL)
# The reports area joins the main window library (included by app/CMakeLists.txt).
list(APPEND TAVRIN_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/chartrules.cpp ${CMAKE_CURRENT_LIST_DIR}/chartrules.h
  ${CMAKE_CURRENT_LIST_DIR}/frmchartfields.cpp ${CMAKE_CURRENT_LIST_DIR}/frmchartfields.h
  ${CMAKE_CURRENT_LIST_DIR}/frmpalette.cpp ${CMAKE_CURRENT_LIST_DIR}/frmpalette.h
  ${CMAKE_CURRENT_LIST_DIR}/frmdrilldown.cpp ${CMAKE_CURRENT_LIST_DIR}/frmdrilldown.h
  ${CMAKE_CURRENT_LIST_DIR}/calendarreport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportimport.cpp ${CMAKE_CURRENT_LIST_DIR}/reportimport.h
  ${CMAKE_CURRENT_LIST_DIR}/frmrptwiz.cpp ${CMAKE_CURRENT_LIST_DIR}/frmrptwiz.h
  ${CMAKE_CURRENT_LIST_DIR}/reportcommands.cpp ${CMAKE_CURRENT_LIST_DIR}/reportcommands.h
  ${CMAKE_CURRENT_LIST_DIR}/frmcrosstab.cpp ${CMAKE_CURRENT_LIST_DIR}/frmcrosstab.h
  ${CMAKE_CURRENT_LIST_DIR}/frmdashboard.cpp ${CMAKE_CURRENT_LIST_DIR}/frmdashboard.h
  ${CMAKE_CURRENT_LIST_DIR}/crosstabreport.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboardreport.cpp
)
