# Compile through ccache when it is installed. The base directory is the source root,
# so that a clone in another folder (a CI checkout) hits the same cache entries; the
# sloppiness lets precompiled headers be cached too.
find_program(PV_CCACHE ccache)
if(PV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_pv_launcher
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${PV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_pv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_pv_launcher})
endif()
