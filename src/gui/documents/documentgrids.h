#pragma once

#include "documents/working.h"
#include "widgets/dbgrid.h"
#include "widgets/fieldform.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kmenak {

class DataSet;
class Dialogs;
class GridLayoutFile;
class PickListDelegate;

// What the document screens share about the grids over their working
// tables.

// The fields of a grid over working columns: each titled by its name (the
// caption stands above it), hidden when the table hides it, read-only
// unless typed names it (no restriction when typed is empty).
QList<FieldSpec> workingFields(const QList<WorkingColumn>& columns, const QStringList& typed,
                               const std::function<int(const WorkingColumn&)>& width);

// A grid over ds with the fields; a refused edit is reported through dialogs.
DBGrid* workingGrid(QWidget* owner, DataSet& ds, Dialogs* dialogs, const QList<FieldSpec>& fields);

// The upright captions of the shown columns, by field name.
QList<QPair<QString, QString>> workingCaptions(const QList<WorkingColumn>& columns);

QStringList fieldNames(const DBGrid::Columns& columns);

// Years from five back to ten ahead, months 1 to 12.
void setYearMonthPickLists(PickListDelegate& pickLists, const QString& yearField, const QString& monthField);

// The grid's columns as the layout file's section left them.
void restoreGridLayout(const GridLayoutFile& file, const QString& section, DBGrid& grid);

// Tall enough for the column titles, one row and the scroll bar.
void fitToOneRow(DBGrid& grid);

void bringToFront(QWidget* window);

// Whether a grid's field is the named one, as field names compare.
bool isField(const QString& field, const QString& name);

} // namespace kmenak
