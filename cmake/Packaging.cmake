# Debian packages, one per part a site installs (bash scripts/package.sh):
#   zv-runtime   the runtime libraries and the shipped cipher table
#   zv-clinical  the clinical controls and framework components (the components' folder)
#   zv-manager   the management utility, the control panel with its applet, the help pages
#   zv-demo      the demo server and the demo host
# Each package's dependencies on other packages come from its binaries (dpkg-shlibdeps); those
# between the suite's own packages are stated, at the same version.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zv)
set(CPACK_PACKAGE_VENDOR Halvorn)
set(CPACK_PACKAGE_CONTACT "Halvorn <support@zovanti.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime clinical manager demo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The suite's own libraries are in zv-runtime, not on the system: dpkg-shlibdeps looks for them
# in the staged runtime package and leaves them to the stated dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/Linux/DEB/zv-${PROJECT_VERSION}-Linux/runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zv-runtime)
# A description's first line is the package's synopsis; the rest is wrapped under 80 columns
# (CPack indents it). No suite-wide summary is set: CPack would put it before every synopsis.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Zovanti clinical workstation suite - runtime libraries
The shared libraries of the suite (platform, common services, controls, imaging
and the embedded web engine) and the shipped cipher table.")
# dpkg-shlibdeps reads what a package needs of these libraries from the shlibs file; ldconfig
# runs by the trigger. (CPack 3.25 still adds its own ldconfig call to postinst and postrm.)
get_property(zvRuntimeLibraries GLOBAL PROPERTY ZV_RUNTIME_LIBRARIES)
set(zvShlibs "")
foreach(library IN LISTS zvRuntimeLibraries)
  string(APPEND zvShlibs "lib${library} ${PROJECT_VERSION_MAJOR} zv-runtime (>= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/debian/runtime/shlibs "${zvShlibs}")
file(WRITE ${CMAKE_BINARY_DIR}/debian/runtime/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${CMAKE_BINARY_DIR}/debian/runtime/shlibs ${CMAKE_BINARY_DIR}/debian/runtime/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLINICAL_PACKAGE_NAME zv-clinical)
set(CPACK_COMPONENT_CLINICAL_DEPENDS runtime)
set(CPACK_COMPONENT_CLINICAL_DESCRIPTION "Zovanti clinical workstation suite - clinical controls and components
The component libraries a workstation host creates by ProgID: patient
education, visit diagnoses and services, super-bills, problems, personal
health, immunizations, skin tests, exams, health factors and E&M levels; the
cover-sheet views, the postings tile, the patient photo, the launcher, the user
context object, the context adapter and the date service.")

set(CPACK_DEBIAN_MANAGER_PACKAGE_NAME zv-manager)
set(CPACK_COMPONENT_MANAGER_DEPENDS runtime)
set(CPACK_COMPONENT_MANAGER_DESCRIPTION "Zovanti clinical workstation suite - management utility
zvManager keeps a clinical server's object and template registries, site
parameters and workstations; zvAppletPanel opens it as a control panel applet.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME zv-demo)
set(CPACK_COMPONENT_DEMO_DEPENDS runtime clinical)
# The demo images' share runs lighttpd with WebDAV; without it the server runs without images.
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS "lighttpd, lighttpd-mod-webdav")
set(CPACK_DEBIAN_DEMO_PACKAGE_SUGGESTS "zv-manager")
set(CPACK_COMPONENT_DEMO_DESCRIPTION "Zovanti clinical workstation suite - demo server and host
zvDemoServer answers the broker's protocol on loopback with two demo patients;
zvDemoHost stands in for a workstation host and opens the clinical controls on
them.")

# Each package's copyright and Debian change log, where dpkg and the desktop's package tools
# look for them. The log is compressed without a time stamp, so a rebuild gives the same file.
set(ZV_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(zvDebianFolder ${CMAKE_BINARY_DIR}/debian)
configure_file(cmake/debian/changelog.Debian.in ${zvDebianFolder}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${zvDebianFolder}/changelog.Debian.gz
  COMMAND gzip -9 -n -k -f ${zvDebianFolder}/changelog.Debian
  DEPENDS ${zvDebianFolder}/changelog.Debian VERBATIM)
add_custom_target(zvPackageDocuments ALL DEPENDS ${zvDebianFolder}/changelog.Debian.gz)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  install(FILES cmake/debian/copyright ${zvDebianFolder}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zv-${component} COMPONENT ${component})
endforeach()

include(CPack)
