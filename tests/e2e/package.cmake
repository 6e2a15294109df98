# The Debian package made from this build by CPack and checked by lintian.
# Skipped (77) without cpack, dpkg-deb, dpkg-shlibdeps or lintian.
add_test(NAME debian_package
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION}
                 ${CMAKE_CURRENT_BINARY_DIR}/package)
set_tests_properties(debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
