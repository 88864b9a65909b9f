# The version of the contract between the host and its plug-ins (the headers of
# src/db, src/host and src/widgets), read from the header that declares it so
# that the code, the libraries' SOVERSION and a plug-in's metadata agree.
include(${CMAKE_CURRENT_LIST_DIR}/ContractVersion.cmake)
set(VINDRA_CONTRACT_HEADER ${PROJECT_SOURCE_DIR}/src/host/PluginApi.h)
vindra_read_contract_version(${VINDRA_CONTRACT_HEADER} VINDRA_CONTRACT_VERSION VINDRA_CONTRACT_COMPAT_VERSION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VINDRA_CONTRACT_HEADER})

# A contract library: shared, its soname changing with the contract's version.
function(vindra_contract_library name define)
  set_target_properties(${name} PROPERTIES
    VERSION ${VINDRA_CONTRACT_VERSION}.${PROJECT_VERSION} SOVERSION ${VINDRA_CONTRACT_VERSION}
    DEFINE_SYMBOL ${define})
endfunction()

# A header of the contract changed without a new version: the build stops
# before the contract libraries and says how to raise it.
set(VINDRA_CONTRACT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ContractChecksum.cmake)
file(GLOB VINDRA_CONTRACT_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/db/*.h ${PROJECT_SOURCE_DIR}/src/host/*.h ${PROJECT_SOURCE_DIR}/src/widgets/*.h)
set(VINDRA_CONTRACT_STAMP ${CMAKE_BINARY_DIR}/contract-checked.stamp)
add_custom_command(OUTPUT ${VINDRA_CONTRACT_STAMP}
  COMMAND ${CMAKE_COMMAND} -DVINDRA_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DMODE=check -DSTAMP=${VINDRA_CONTRACT_STAMP}
          -P ${VINDRA_CONTRACT_SCRIPT}
  DEPENDS ${VINDRA_CONTRACT_HEADERS} ${PROJECT_SOURCE_DIR}/src/host/ContractChecksum.txt
          ${VINDRA_CONTRACT_SCRIPT} ${CMAKE_CURRENT_LIST_DIR}/ContractVersion.cmake
  COMMENT "Checking the plug-in contract's version against its headers"
  VERBATIM)
add_custom_target(contract-check ALL DEPENDS ${VINDRA_CONTRACT_STAMP})
# Depends on nothing, so that it runs while the check fails.
add_custom_target(contract-bump
  COMMAND ${CMAKE_COMMAND} -DVINDRA_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DMODE=bump -P ${VINDRA_CONTRACT_SCRIPT}
  COMMENT "Raising the plug-in contract's version"
  VERBATIM)
