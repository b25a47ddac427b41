# Plants one file per case in a scratch tree and runs the layering check over it: a breach must
# fail the check and be reported with its file, an allowed use must pass.
#   cmake -DCHECK=<CheckLayering.cmake> -DSCRATCH=<dir> -P PlantedBreaches.cmake

# name | file planted | its content | "breach" or "allowed"
set(cases
  "kit includes the kit|MorviKit/Core/A.cpp|#include \"MorviKit/Core/Json.h\"|allowed"
  "kit includes the UI kit|MorviKit/Core/A.h|#include \"MorviUI/MorviColors.h\"|breach"
  "kit includes the app|MorviKit/Core/A.cpp|  #  include <Morvi_Comic/App/AppTab.h>|breach"
  "UI kit includes the kit|MorviUI/A.cpp|#include \"MorviKit/Core/Json.h\"|allowed"
  "UI kit includes an area|MorviUI/A.cpp|#include \"Morvi_Comic/Account/AccountInput.h\"|breach"
  "UI kit imports an area|MorviUI/qml/A.qml|import MorviComic.Account|breach"
  "UI kit imports the shell|MorviUI/qml/A.qml|import MorviComic 1.0 as Shell|breach"
  "area includes its own, Common, the kits|Morvi_Comic/Reader/A.cpp|#include \"Morvi_Comic/Reader/B.h\"\n#include \"Morvi_Comic/Common/ErrorText.h\"\n#include \"MorviKit/Core/Json.h\"\n#include \"MorviUI/MorviColors.h\"\n#include <QObject>|allowed"
  "area includes another area|Morvi_Comic/Reader/A.cpp|#include \"Morvi_Comic/Account/AccountInput.h\"|breach"
  "area includes the shell|Morvi_Comic/Account/A.h|#include \"Morvi_Comic/App/DependencyContainer.h\"|breach"
  "area includes by a relative path|Morvi_Comic/Reader/A.cpp|#include \"../Account/AccountInput.h\"|breach"
  "a commented include is no include|Morvi_Comic/Reader/A.cpp|// #include \"Morvi_Comic/Account/AccountInput.h\"|allowed"
  "area imports its own, Common, the UI kit|Morvi_Comic/Reader/A.qml|import QtQuick\nimport MorviUI\nimport MorviComic.Common\nimport MorviComic.Reader|allowed"
  "area imports another area|Morvi_Comic/Reader/A.qml|import QtQuick\nimport MorviComic.Account|breach"
  "area imports the shell|Morvi_Comic/Account/A.qml|import MorviComic|breach"
  "area imports another folder|Morvi_Comic/Reader/A.qml|import \"../Account\"|breach"
  "area links another area|Morvi_Comic/Reader/CMakeLists.txt|target_link_libraries(MorviComicReader PUBLIC MorviComicCommon MorviComicAccountplugin)|breach"
  "the shell includes and imports every area|Morvi_Comic/App/A.cpp|#include \"Morvi_Comic/Account/AccountServices.h\"\n#include \"Morvi_Comic/Reader/B.h\"|allowed"
  "main.cpp belongs to the shell|Morvi_Comic/main.cpp|#include \"Morvi_Comic/App/MorviComicApp.h\"|allowed"
)

set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 path)
  list(GET fields 2 content)
  list(GET fields 3 expected)
  string(REPLACE "\\n" "\n" content "${content}")
  math(EXPR index "${index} + 1")
  set(tree "${SCRATCH}/${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${path}" "${content}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMORVI_ROOT=${tree} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(expected STREQUAL "breach")
    string(FIND "${report}" "${path}: " at)
    if(result EQUAL 0 OR at EQUAL -1)
      message("FAILED: ${name}: the breach in ${path} was not reported (exit ${result}):\n${report}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT result EQUAL 0)
    message("FAILED: ${name}: an allowed use in ${path} was reported:\n${report}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
message("${index} cases passed")
