# The Database tab and its helpers join the main window library (included by app/CMakeLists.txt).
# The Database pane's folder joins through a gui.cmake of its own.
include(${CMAKE_CURRENT_LIST_DIR}/pane/gui.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/views/gui.cmake)
list(APPEND TAVRIN_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/clientdatabaseengine.cpp ${CMAKE_CURRENT_LIST_DIR}/clientdatabaseengine.h
  ${CMAKE_CURRENT_LIST_DIR}/connectionform.cpp ${CMAKE_CURRENT_LIST_DIR}/connectionform.h
  ${CMAKE_CURRENT_LIST_DIR}/connectioninfo.cpp ${CMAKE_CURRENT_LIST_DIR}/connectioninfo.h
  ${CMAKE_CURRENT_LIST_DIR}/databaseengine.cpp ${CMAKE_CURRENT_LIST_DIR}/databaseengine.h
  ${CMAKE_CURRENT_LIST_DIR}/databaselists.cpp ${CMAKE_CURRENT_LIST_DIR}/databaselists.h
  ${CMAKE_CURRENT_LIST_DIR}/databasetab.cpp ${CMAKE_CURRENT_LIST_DIR}/databasetab.h
  ${CMAKE_CURRENT_LIST_DIR}/dbkinds.cpp ${CMAKE_CURRENT_LIST_DIR}/dbkinds.h
  ${CMAKE_CURRENT_LIST_DIR}/frmcreatetable.cpp ${CMAKE_CURRENT_LIST_DIR}/frmcreatetable.h
  ${CMAKE_CURRENT_LIST_DIR}/frmdatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/frmdatabase.h
  ${CMAKE_CURRENT_LIST_DIR}/frmlinktable.cpp ${CMAKE_CURRENT_LIST_DIR}/frmlinktable.h
  ${CMAKE_CURRENT_LIST_DIR}/dropdowncombobox.cpp ${CMAKE_CURRENT_LIST_DIR}/dropdowncombobox.h
  ${CMAKE_CURRENT_LIST_DIR}/linkedtablescommand.cpp ${CMAKE_CURRENT_LIST_DIR}/linkedtablescommand.h
  ${CMAKE_CURRENT_LIST_DIR}/odbcsources.cpp ${CMAKE_CURRENT_LIST_DIR}/odbcsources.h
  ${CMAKE_CURRENT_LIST_DIR}/urlrequester.cpp ${CMAKE_CURRENT_LIST_DIR}/urlrequester.h
)

# The library is defined after this file is read; its links are added once the
# folder has been processed.
find_package(ODBC REQUIRED)
function(tavrin_link_database_tab)
  target_link_libraries(tavrin_gui PUBLIC tavrin_data qelvo20_client PRIVATE ODBC::ODBC)
endfunction()
cmake_language(DEFER CALL tavrin_link_database_tab)

