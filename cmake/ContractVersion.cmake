# Reads the contract's version and the oldest version it accepts from the
# header that declares them.
function(vindra_read_contract_version header version_var compat_var)
  file(STRINGS ${header} _contract REGEX "^inline constexpr int Contract(Compat)?Version = [0-9]+")
  string(REGEX MATCH "ContractVersion = ([0-9]+)" _found "${_contract}")
  set(_version ${CMAKE_MATCH_1})
  string(REGEX MATCH "ContractCompatVersion = ([0-9]+)" _found "${_contract}")
  set(_compat ${CMAKE_MATCH_1})
  if(NOT _version OR NOT _compat)
    message(FATAL_ERROR "${header} declares no ContractVersion and ContractCompatVersion")
  endif()
  set(${version_var} ${_version} PARENT_SCOPE)
  set(${compat_var} ${_compat} PARENT_SCOPE)
endfunction()
