# The layer check run on a small tree with one include of each kind it must
# refuse, beside what it must let through (a lower or the same layer, a header
# beside the file, Qt and generated headers, the host on widgets, a form's
# texts):
#   cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<fixture folder> -P CheckLayersFindsFaults.cmake
# Passes when the check fails and names exactly the refused includes.

cmake_minimum_required(VERSION 3.25)

set(expected
  "src/console/MainWindow.h:3: console must not include salesheet (salesheet/data/Rules.h)"
  "src/cutting/Plan.h:3: cutting must not include db (db/Query.h)"
  "src/db/Query.h:2: db must not include widgets (widgets/Grid.h)"
  "src/db/Query.h:3: db must not include host (host/TDBIniFile.h)"
  "src/salesheet/Loose.cpp:1: outside the plug-in's layer folders (resources, data, pricing, ui, commands, module)"
  "src/salesheet/commands/Run.h:3: salesheet must not include console (console/MainWindow.h)"
  "src/salesheet/data/Rules.h:6: data must not include ui, a higher layer (ui/Form.h)"
  "src/salesheet/data/Rules.h:7: data must not include module, a higher layer (module/Entry.h)"
  "src/salesheet/pricing/Price.cpp:2: pricing must not include commands, a higher layer (commands/Run.h)"
  "src/salesheet/ui/Form.h:5: a form reaches the database itself (QSqlQuery), which is the data module's job"
  "src/salesheet/ui/Form.h:6: a form reaches the database itself (host/TDBIniFile.h), which is the data module's job"
  "src/salesheet/ui/Form.h:7: ui must not include commands, a higher layer (../commands/Run.h)"
  "src/salesheet/ui/Form.h:11: a form writes a statement of its own, which is the data module's job"
  "src/salesheet/ui/Form.h:12: a form writes a statement of its own, which is the data module's job"
  "src/widgets/Grid.h:3: widgets must not include host (host/Frame.h)"
)

execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${FIXTURE}" -P "${CHECK}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes against the layers:\n${out}${err}")
endif()
# Only the report lines: the path of the check itself may hold "src/" too.
string(REGEX MATCHALL "(^|\n)[ \t]*src/[^\n]*" found "${err}")
list(TRANSFORM found STRIP)
if(NOT found STREQUAL expected)
  string(JOIN "\n  " want ${expected})
  string(JOIN "\n  " got ${found})
  message(FATAL_ERROR "expected:\n  ${want}\nreported:\n  ${got}\nfull output:\n${err}")
endif()
list(LENGTH found count)
message(STATUS "the check refused the fixture's ${count} includes against the layers, and only those")
