# The contract's headers (src/db, src/host, src/widgets) belong to one contract
# version: their checksum is kept beside it in src/host/ContractChecksum.txt.
#   cmake -DVINDRA_SOURCE_DIR=DIR -DMODE=check [-DSTAMP=FILE] -P ContractChecksum.cmake
#     fails when a header changed, came or went without a new version; touches STAMP when not
#   cmake -DVINDRA_SOURCE_DIR=DIR -DMODE=bump -P ContractChecksum.cmake
#     raises the version (a changed header is taken as a break: the compatible
#     version follows) and writes the checksum anew; a version already raised
#     by hand in the header, or one with no record yet, is recorded as it stands
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ContractVersion.cmake)

set(_header ${VINDRA_SOURCE_DIR}/src/host/PluginApi.h)
set(_record ${VINDRA_SOURCE_DIR}/src/host/ContractChecksum.txt)

# Every header by its path and content, in a fixed order, so that an edit, a
# rename, a new header and a removed one all change the sum.
function(contract_checksum out)
  file(GLOB _headers RELATIVE ${VINDRA_SOURCE_DIR}
    ${VINDRA_SOURCE_DIR}/src/db/*.h ${VINDRA_SOURCE_DIR}/src/host/*.h ${VINDRA_SOURCE_DIR}/src/widgets/*.h)
  list(SORT _headers)
  set(_all "")
  foreach(h ${_headers})
    file(SHA256 ${VINDRA_SOURCE_DIR}/${h} _sum)
    string(APPEND _all "${h} ${_sum}\n")
  endforeach()
  string(SHA256 _sum "${_all}")
  set(${out} ${_sum} PARENT_SCOPE)
endfunction()

function(write_record version sum)
  file(WRITE ${_record}
    "# The contract's headers at this version. Written by `cmake --build build --target contract-bump`.\n"
    "version ${version}\n"
    "sha256 ${sum}\n")
endfunction()

vindra_read_contract_version(${_header} _version _compat)
contract_checksum(_sum)
set(_recorded_version "")
set(_recorded_sum "")
if(EXISTS ${_record})
  file(STRINGS ${_record} _lines REGEX "^(version|sha256) ")
  foreach(l ${_lines})
    if(l MATCHES "^version ([0-9]+)$")
      set(_recorded_version ${CMAKE_MATCH_1})
    elseif(l MATCHES "^sha256 ([0-9a-f]+)$")
      set(_recorded_sum ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
set(_fits FALSE)
if(_recorded_version STREQUAL _version AND _recorded_sum STREQUAL _sum)
  set(_fits TRUE)
endif()

if(MODE STREQUAL "check")
  if(NOT _fits)
    message(FATAL_ERROR
      "The plug-in contract's headers (src/db, src/host, src/widgets) changed without a new contract "
      "version (${_version}): a plug-in built before would be taken for one of this build. Run\n"
      "  cmake --build build --target contract-bump\n"
      "to raise the version and record the headers, then build again.")
  endif()
  if(STAMP)
    file(TOUCH ${STAMP})
  endif()
elseif(MODE STREQUAL "bump")
  if(_fits)
    message(STATUS "Contract headers unchanged since version ${_version}: nothing to bump.")
    return()
  endif()
  # Nothing recorded yet: the headers as they stand are this version's.
  if(NOT EXISTS ${_record})
    write_record(${_version} ${_sum})
    message(STATUS "Contract version ${_version} recorded.")
    return()
  endif()
  # Raised by hand already (to keep older plug-ins with the compatible version
  # left as it was): that version is recorded as it stands.
  if(_recorded_version AND _version GREATER _recorded_version)
    write_record(${_version} ${_sum})
    message(STATUS "Contract version ${_version} recorded, accepting plug-ins from version ${_compat}.")
    return()
  endif()
  set(_next ${_version})
  if(_recorded_version GREATER _next)
    set(_next ${_recorded_version})
  endif()
  math(EXPR _next "${_next} + 1")
  file(READ ${_header} _text)
  string(REGEX REPLACE "inline constexpr int ContractVersion = [0-9]+;"
    "inline constexpr int ContractVersion = ${_next};" _text "${_text}")
  string(REGEX REPLACE "inline constexpr int ContractCompatVersion = [0-9]+;"
    "inline constexpr int ContractCompatVersion = ${_next};" _text "${_text}")
  file(WRITE ${_header} "${_text}")
  contract_checksum(_sum)
  write_record(${_next} ${_sum})
  message(STATUS "Contract version ${_version} -> ${_next}; plug-ins must be rebuilt.")
else()
  message(FATAL_ERROR "MODE must be check or bump")
endif()
