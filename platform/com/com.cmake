# The COM runtime: part of tavrin_platform.
set(COM_DIR ${CMAKE_CURRENT_LIST_DIR})
list(APPEND PLATFORM_SOURCES
  ${COM_DIR}/automation.h
  ${COM_DIR}/bstr.cpp
  ${COM_DIR}/bstr.h
  ${COM_DIR}/com.h
  ${COM_DIR}/comptr.h
  ${COM_DIR}/comtypes.h
  ${COM_DIR}/description.h
  ${COM_DIR}/dispatchclient.cpp
  ${COM_DIR}/dispatchclient.h
  ${COM_DIR}/elfsection.cpp
  ${COM_DIR}/enumvariant.cpp
  ${COM_DIR}/enumvariant.h
  ${COM_DIR}/interfaces.h
  ${COM_DIR}/runtime.cpp
  ${COM_DIR}/runtime.h
  ${COM_DIR}/servermodule.cpp
  ${COM_DIR}/typelib.cpp
  ${COM_DIR}/typelib.h
  ${COM_DIR}/typelibmodel.cpp
  ${COM_DIR}/typelibmodel.h
  ${COM_DIR}/typelibobject.cpp
  ${COM_DIR}/typelibobject.h
  ${COM_DIR}/typelibtext.h
  ${COM_DIR}/variant.cpp
  ${COM_DIR}/variant.h
)

# tavrin_add_com_server(<target> SOURCES ... [LIBS ...])
# An in-process COM server: a shared library that exports exactly
# DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer
# (defined by COM_SERVER in platform/com/automation.h). Everything else is
# hidden: besides keeping the exports to those four, this keeps the compiler's
# unique global symbols (inline variables, statics of inline functions) out of
# the dynamic symbol table; the loader would otherwise refuse ever to unload the
# library, and CoFreeUnusedLibraries could not work.
function(tavrin_add_com_server target)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  set(map ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/comserver.map)
  add_library(${target} SHARED ${S_SOURCES})
  target_link_libraries(${target} PRIVATE tavrin_platform ${S_LIBS})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${map}" "-Wl,--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
