# Third-party libraries. Natively they come from the system's -dev packages; for mingw
# builds `./kelvox setup` builds them into a cache prefix that the toolchain file adds to
# CMAKE_FIND_ROOT_PATH.
find_package(LibLZMA REQUIRED)
if(WIN32)
  target_compile_definitions(LibLZMA::LibLZMA INTERFACE LZMA_API_STATIC)
endif()
# QuickJS, the runtime's engine: tools/bootstrap/quickjs.sh builds it for each target into a
# prefix of its own, which the preset passes in.
set(KV_QUICKJS_PREFIX "" CACHE PATH "QuickJS as built by tools/bootstrap/quickjs.sh for this target")
if(NOT EXISTS ${KV_QUICKJS_PREFIX}/lib/libquickjs.a OR NOT EXISTS ${KV_QUICKJS_PREFIX}/include/quickjs/quickjs.h)
  message(FATAL_ERROR "QuickJS is not built for this target (KV_QUICKJS_PREFIX='${KV_QUICKJS_PREFIX}'): "
                      "run ./kelvox setup, or tools/bootstrap/quickjs.sh and pass its prefix")
endif()
add_library(QuickJS::QuickJS STATIC IMPORTED)
set_target_properties(QuickJS::QuickJS PROPERTIES
  IMPORTED_LOCATION ${KV_QUICKJS_PREFIX}/lib/libquickjs.a
  INTERFACE_INCLUDE_DIRECTORIES ${KV_QUICKJS_PREFIX}/include)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(QuickJS::QuickJS INTERFACE m Threads::Threads)
else()
  # The engine prints and parses numbers through MinGW's slow exact C library calls; every
  # program that links it routes them to kv_engine_numbers (runtime/core/EngineCrtHooks.cpp).
  # -u pulls the hooks in whatever the order of the archives on the link line.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_crt_prefix _)
  else()
    set(_crt_prefix "")
  endif()
  foreach(fn __mingw_vsnprintf __mingw_strtod)
    target_link_options(QuickJS::QuickJS INTERFACE "LINKER:--wrap=${fn}" "LINKER:-u,${_crt_prefix}__wrap_${fn}")
  endforeach()
  target_link_libraries(QuickJS::QuickJS INTERFACE kv_engine_numbers)
endif()

# libxml2: the IDE's project files and the runtime's kv.XML.
find_package(LibXml2 REQUIRED)
if(WIN32)
  target_compile_definitions(LibXml2::LibXml2 INTERFACE LIBXML_STATIC)
  # libxml2 built without iconv still needs Winsock for its nano HTTP stubs and bcrypt for
  # its random seed on some versions.
  target_link_libraries(LibXml2::LibXml2 INTERFACE ws2_32)
endif()

if(KV_RUNTIME_ONLY)
  return()
endif()
if(KV_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

if(WIN32)
  find_path(SCINTILLA_INCLUDE_DIR Scintilla.h PATH_SUFFIXES scintilla REQUIRED)
  find_path(LEXILLA_INCLUDE_DIR Lexilla.h PATH_SUFFIXES lexilla REQUIRED)
  find_library(SCINTILLA_LIBRARY scintilla REQUIRED)
  find_library(LEXILLA_LIBRARY lexilla REQUIRED)
  add_library(Scintilla::Scintilla STATIC IMPORTED)
  set_target_properties(Scintilla::Scintilla PROPERTIES
    IMPORTED_LOCATION ${SCINTILLA_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SCINTILLA_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "imm32;msimg32;gdi32;ole32;DelayLoad::oleaut32;uuid;comctl32")
  add_library(Lexilla::Lexilla STATIC IMPORTED)
  set_target_properties(Lexilla::Lexilla PROPERTIES
    IMPORTED_LOCATION ${LEXILLA_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${LEXILLA_INCLUDE_DIR};${SCINTILLA_INCLUDE_DIR}")
endif()
