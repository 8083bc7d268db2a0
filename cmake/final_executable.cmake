# The final-executable step: after linking, the program is written again as a separate
# output that carries its resources (and, when asked, its signature):
#
#   pv_final_executable(<target> OUTPUT <file name>
#                       [RESOURCES <manifest>] [VERSION a.b.c.d [PRODUCT_VERSION a.b.c.d]]
#                       [SIGN])
#
# The output lies in the current binary folder: the linked image, the resource archive of
# the manifest (format in tools/resources/resource_manifest.h) with a version resource
# made from VERSION (the product version defaults to it), and with SIGN an appended CMS
# signature by the test publisher of the build tree's test PKI. The custom target that
# builds it is pv_final_<file name as a C identifier> (part of ALL); the target property
# PV_FINAL_EXECUTABLE of <target> names the last output written for it.
# Nothing strips the output afterwards: stripping would cut off the archive.

set(PV_TEST_PKI_DIR ${PROJECT_BINARY_DIR}/tests/fixtures/pki)
set(PV_TEST_PKI_STAMP ${PV_TEST_PKI_DIR}/pki.stamp)

function(pv_final_executable target)
  cmake_parse_arguments(ARG "SIGN" "OUTPUT;RESOURCES;VERSION;PRODUCT_VERSION" "" ${ARGN})
  if(NOT ARG_OUTPUT)
    message(FATAL_ERROR "pv_final_executable(${target}): OUTPUT is required")
  endif()
  if(ARG_PRODUCT_VERSION AND NOT ARG_VERSION)
    message(FATAL_ERROR "pv_final_executable(${target}): PRODUCT_VERSION needs VERSION")
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT})
  set(packed ${output})
  if(ARG_SIGN)
    set(packed ${output}.unsigned)
  endif()

  set(pack_args --image $<TARGET_FILE:${target}> --output ${packed})
  set(depends ${target} pv_pack_resources)
  set(depfile_args)
  if(ARG_RESOURCES)
    get_filename_component(manifest ${ARG_RESOURCES} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND pack_args --manifest ${manifest} --depfile ${output}.d --depfile-target ${output})
    list(APPEND depends ${manifest})
    set(depfile_args DEPFILE ${output}.d)
  endif()
  if(ARG_VERSION)
    list(APPEND pack_args --file-version ${ARG_VERSION})
    if(ARG_PRODUCT_VERSION)
      list(APPEND pack_args --product-version ${ARG_PRODUCT_VERSION})
    endif()
  endif()

  set(commands COMMAND pv_pack_resources ${pack_args})
  set(byproducts)
  if(ARG_SIGN)
    list(APPEND commands COMMAND pv_sign_executable
      --cert ${PV_TEST_PKI_DIR}/test-publisher.pem --key ${PV_TEST_PKI_DIR}/test-publisher.key
      --input ${packed} --output ${output})
    list(APPEND depends pv_sign_executable pv_test_pki ${PV_TEST_PKI_STAMP})
    set(byproducts BYPRODUCTS ${packed})
  endif()

  add_custom_command(OUTPUT ${output} ${byproducts}
    ${commands}
    DEPENDS ${depends}
    ${depfile_args}
    COMMENT "Writing final executable ${ARG_OUTPUT}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${ARG_OUTPUT}" id)
  add_custom_target(pv_final_${id} ALL DEPENDS ${output})
  set_property(TARGET ${target} PROPERTY PV_FINAL_EXECUTABLE ${output})
endfunction()
