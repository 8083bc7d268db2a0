# Read-only package and installed-product queries over the platform's Windows Installer.
# Included from the top-level list; paths are relative to this file.
pv_library(pv_installer_msi_queries
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/msi_database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/msi_product.cpp
  DEPS pv_installer_catalogue pv_installer_logging pv_utilities_lib pv_platform_msi pv_platform_kernel32
       pv_platform_machine)

pv_tests(pv_installer_msi_queries_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/msi_queries_test.cpp
  DEPS pv_installer_msi_queries pv_installer_log_counter pv_test_support)
if(TARGET pv_installer_msi_queries_tests)
  add_dependencies(pv_installer_msi_queries_tests pv_fixture_packages)
endif()
