include_guard(GLOBAL)
# The security settings join the main window library (included by app/CMakeLists.txt).
list(APPEND TAVRIN_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/userlevels.cpp ${CMAKE_CURRENT_LIST_DIR}/userlevels.h
  ${CMAKE_CURRENT_LIST_DIR}/advsecurules.cpp ${CMAKE_CURRENT_LIST_DIR}/advsecurules.h
  ${CMAKE_CURRENT_LIST_DIR}/frmuserlevel.cpp ${CMAKE_CURRENT_LIST_DIR}/frmuserlevel.h
  ${CMAKE_CURRENT_LIST_DIR}/frmadvsecu.cpp ${CMAKE_CURRENT_LIST_DIR}/frmadvsecu.h
  ${CMAKE_CURRENT_LIST_DIR}/userlevelclick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/securitytables.cpp ${CMAKE_CURRENT_LIST_DIR}/securitytables.h
  ${CMAKE_CURRENT_LIST_DIR}/securitytablesclick.cpp
)
