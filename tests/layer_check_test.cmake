# The layer check on a copy of the source tree: the untouched copy passes,
# and each forbidden include below, added alone, fails it naming its file.
# -DSOURCE=<project folder> -DWORK=<scratch folder> -DQT_CORE_DIR=…
cmake_minimum_required(VERSION 3.25)

# file | line added at its end (a file that does not exist is created) | what
# the check says of it
set(cases
  "core/base/error.h|#include \"data/database.h\"|reaches core/data"
  "core/data/database.h|#include \"workbook/workbook.h\"|reaches core/workbook"
  "core/master/places.h|#include \"documents/working.h\"|reaches core/documents"
  "core/eudr/tracing.cpp|#include \"reports/lhpimport.h\"|reaches core/reports"
  "core/documents/working.h|#include \"app/tfglobal.h\"|reaches core/app"
  "core/stock/stockviews.cpp|#  include \"app/tfglobal.h\"|reaches core/app"
  "core/invoicing/invoices.cpp|\t# include \"app/tfglobal.h\"|reaches core/app"
  "core/reports/les101.cpp|#include <app/tfglobal.h>|reaches core/app"
  "core/app/tfglobal.cpp|#include \"widgets/screen.h\"|reaches gui"
  "core/app/tfglobal.cpp|#include \"master/tfpodnik.h\"|reaches gui"
  "core/app/tfglobal.cpp|#include \"../../cli/info.h\"|reaches cli"
  "core/domain/codes.h|#include <QWidget>|Qt beyond QtCore"
  "core/base/error.h|#include <QtGui/QColor>|Qt beyond QtCore"
  "cli/main.cpp|#include \"widgets/dbgrid.h\"|reaches gui"
  "cli/info.cpp|#include <QPushButton>|Qt beyond QtCore"
  "gui/main.cpp|#include \"../cli/tables.h\"|reaches cli"
  "core/newfolder/helper.h|#include \"base/error.h\"|has no layer"
  "core/stock/stockbuilder.cpp|#include <sqlite3.h>|the data layer's engine"
  "core/app/tfglobal.cpp|#include <libpq-fe.h>|the data layer's engine"
  "gui/main.cpp|#include \"data/engine.h\"|the data layer's engine"
)

set(tree ${WORK}/src)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/src DESTINATION ${WORK} FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "*.in")

function(run_check out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${tree} -DQT_CORE_DIR=${QT_CORE_DIR}
                          -P ${SOURCE}/tools/check-layers.cmake
                  RESULT_VARIABLE rc ERROR_VARIABLE text OUTPUT_QUIET)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_check(rc text)
if(rc)
  message(FATAL_ERROR "the untouched tree fails the check:\n${text}")
endif()

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 reason)
  set(path ${tree}/${file})
  set(existed FALSE)
  if(EXISTS ${path})
    set(existed TRUE)
    file(READ ${path} original)
  endif()
  file(APPEND ${path} "${line}\n")
  run_check(rc text)
  if(existed)
    file(WRITE ${path} "${original}")
  else()
    file(REMOVE ${path})
  endif()
  if(NOT rc)
    string(APPEND failures "\n  passed: ${file}: ${line}")
  elseif(NOT text MATCHES "  ${file}[ :][^\n]*${reason}")
    string(APPEND failures "\n  ${file}: ${line}: not refused as '${reason}':\n${text}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "the layer check missed forbidden includes:${failures}")
endif()
