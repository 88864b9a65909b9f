# The version of the contract between the host and its plug-ins (the headers of
# src/db, src/host and src/widgets), read from the header that declares it so
# that the code, the libraries' SOVERSION and a plug-in's metadata agree.
set(VINDRA_CONTRACT_HEADER ${PROJECT_SOURCE_DIR}/src/host/PluginApi.h)
file(STRINGS ${VINDRA_CONTRACT_HEADER} _contract REGEX "^inline constexpr int Contract(Compat)?Version = [0-9]+")
string(REGEX MATCH "ContractVersion = ([0-9]+)" _found "${_contract}")
set(VINDRA_CONTRACT_VERSION ${CMAKE_MATCH_1})
string(REGEX MATCH "ContractCompatVersion = ([0-9]+)" _found "${_contract}")
set(VINDRA_CONTRACT_COMPAT_VERSION ${CMAKE_MATCH_1})
if(NOT VINDRA_CONTRACT_VERSION OR NOT VINDRA_CONTRACT_COMPAT_VERSION)
  message(FATAL_ERROR "${VINDRA_CONTRACT_HEADER} declares no ContractVersion and ContractCompatVersion")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VINDRA_CONTRACT_HEADER})

# A contract library: shared, its soname changing with the contract's version.
function(vindra_contract_library name define)
  set_target_properties(${name} PROPERTIES
    VERSION ${VINDRA_CONTRACT_VERSION}.${PROJECT_VERSION} SOVERSION ${VINDRA_CONTRACT_VERSION}
    DEFINE_SYMBOL ${define})
endfunction()
