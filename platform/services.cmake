# Platform services: registry and settings store, shell folders, recycle bin,
# processes, message delivery, connectivity, crypto and the secret store.
set(PLATFORM_SOURCES ${PLATFORM_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/registrystore.h
  ${CMAKE_CURRENT_SOURCE_DIR}/registrystore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settingsstore.h
  ${CMAKE_CURRENT_SOURCE_DIR}/settingsstore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shellfolders.h
  ${CMAKE_CURRENT_SOURCE_DIR}/shellfolders.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/recyclebin.h
  ${CMAKE_CURRENT_SOURCE_DIR}/recyclebin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/processrunner.h
  ${CMAKE_CURRENT_SOURCE_DIR}/processrunner.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messagedelivery.h
  ${CMAKE_CURRENT_SOURCE_DIR}/messagedelivery.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/connectivity.h
  ${CMAKE_CURRENT_SOURCE_DIR}/connectivity.cpp
)
