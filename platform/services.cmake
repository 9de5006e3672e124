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
  ${CMAKE_CURRENT_SOURCE_DIR}/crypto.h
  ${CMAKE_CURRENT_SOURCE_DIR}/crypto.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/secretstore.h
  ${CMAKE_CURRENT_SOURCE_DIR}/secretstore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xmlcheck.h
  ${CMAKE_CURRENT_SOURCE_DIR}/delimitedtext.h
  ${CMAKE_CURRENT_SOURCE_DIR}/delimitedtext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xmlcheck.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/opensslexit.cpp
)

# libsodium for the cipher; QtKeychain (over Qt D-Bus) for the system keyring.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(Qt6Keychain REQUIRED)
list(APPEND PLATFORM_LIBRARIES PkgConfig::SODIUM Qt6Keychain::Qt6Keychain)

# OpenSSL's start-up, so that its exit handler never races Qt's network threads.
find_package(OpenSSL REQUIRED)
list(APPEND PLATFORM_LIBRARIES OpenSSL::Crypto)
