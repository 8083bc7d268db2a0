# Signature variants of an MSI package, for tests of the trust check:
#
#   pv_sign_package(<target> INPUT <package.msi> [OUTPUT_DIR <folder>] [DEPENDS <item>...])
#
# writes, each under the package's own file name (the file names of packages carry their
# version), <folder>/signed/ (signed by the test publisher of the build tree's test PKI),
# <folder>/unsigned/ (the package as given, which must be unsigned), <folder>/tampered/ (the
# signed copy with one byte changed after signing) and <folder>/untrusted/ (signed by the
# untrusted publisher: the same subject, issued by a CA nobody trusts). The folder defaults
# to <current binary folder>/signed-packages. The custom target <target> (part of ALL)
# builds them; its property PV_SIGNED_PACKAGE_DIR names the folder. DEPENDS names what
# makes the package (a target or a file). The build fails when a variant is not what its
# name says (the signed copy must verify, the tampered and untrusted ones must not).

find_program(PV_OSSLSIGNCODE osslsigncode REQUIRED)
set(PV_SIGN_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign-package.sh)

function(pv_sign_package target)
  cmake_parse_arguments(ARG "" "INPUT;OUTPUT_DIR" "DEPENDS" ${ARGN})
  if(NOT ARG_INPUT)
    message(FATAL_ERROR "pv_sign_package(${target}): INPUT is required")
  endif()
  get_filename_component(input ${ARG_INPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/signed-packages)
  if(ARG_OUTPUT_DIR)
    get_filename_component(folder ${ARG_OUTPUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(name ${input} NAME)
  set(outputs)
  foreach(variant signed unsigned tampered untrusted)
    list(APPEND outputs ${folder}/${variant}/${name})
  endforeach()

  add_custom_command(OUTPUT ${outputs}
    COMMAND sh ${PV_SIGN_PACKAGE_SCRIPT} ${PV_OSSLSIGNCODE} ${PV_TEST_PKI_DIR} ${input} ${folder}
    DEPENDS ${input} ${ARG_DEPENDS} ${PV_SIGN_PACKAGE_SCRIPT} pv_test_pki ${PV_TEST_PKI_STAMP}
    COMMENT "Signing package variants of ${name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
  set_property(TARGET ${target} PROPERTY PV_SIGNED_PACKAGE_DIR ${folder})
endfunction()
