/*
 * Helpers the document screens share for their grids: field specs and captions built from lists of
 * working columns, a grid with its model and columns ready before loading, year and month pick
 * lists, restoring a saved column layout, a height for one row, bringing a window forward and
 * matching field names.
 */
#include "documents/documentgrids.h"

#include "widgets/datasetmodel.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/picklistdelegate.h"

#include <QDate>
#include <QHeaderView>
#include <QScrollBar>
#include <QWidget>

namespace kmenak {

QList<FieldSpec> workingFields(const QList<WorkingColumn>& columns, const QStringList& typed,
                               const std::function<int(const WorkingColumn&)>& width)
{
    QList<FieldSpec> fields;
    for (const WorkingColumn& c : columns) {
        FieldSpec f{c.name, c.name, {}, c.hidden, width(c)};
        // An empty typed list leaves every column editable; otherwise only the columns whose names
        // appear in it, compared with case, can be typed in.
        f.readOnly = !typed.isEmpty() && !typed.contains(c.name);
        fields.append(f);
    }
    return fields;
}

DBGrid* workingGrid(QWidget* owner, DataSet& ds, Dialogs* dialogs, const QList<FieldSpec>& fields)
{
    auto* model = new DataSetModel(&ds, owner);
    model->setDialogs(dialogs);
    auto* grid = new DBGrid(owner);
    grid->setDialogs(dialogs);
    grid->setModel(model);
    grid->setWordWrap(false);
    // The columns exist before the table is first loaded, so the layout
    // file can place them at once.
    applyColumns(*model, *grid, fields);
    return grid;
}

QList<QPair<QString, QString>> workingCaptions(const QList<WorkingColumn>& columns)
{
    QList<QPair<QString, QString>> captions;
    for (const WorkingColumn& c : columns)
        if (!c.hidden)
            captions.append({c.name, c.caption});
    return captions;
}

QStringList fieldNames(const DBGrid::Columns& columns)
{
    QStringList names;
    for (const auto& c : columns)
        names.append(c.first);
    return names;
}

void setYearMonthPickLists(PickListDelegate& pickLists, const QString& yearField, const QString& monthField)
{
    const int year = QDate::currentDate().year();
    QStringList years;
    // Five years back to ten ahead of the current year, sixteen entries in all.
    for (int y = year - 5; y <= year + 10; ++y)
        years.append(QString::number(y));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months.append(QString::number(m));
    pickLists.setPickList(yearField, years);
    pickLists.setPickList(monthField, months);
}

void restoreGridLayout(const GridLayoutFile& file, const QString& section, DBGrid& grid)
{
    DBGrid::Columns columns;
    // A width below one pixel would hide the column for good.
    for (const auto& column : file.columns(section))
        if (column.second > 0)
            columns.append(column);
    grid.applyLayout(columns);
}

void fitToOneRow(DBGrid& grid)
{
    // Header height plus one row, the frame on both sides and the horizontal scroll bar's height,
    // so a shown scroll bar does not cover the single row.
    grid.setFixedHeight(grid.horizontalHeader()->sizeHint().height() + grid.verticalHeader()->defaultSectionSize()
                        + 2 * grid.frameWidth() + grid.horizontalScrollBar()->sizeHint().height());
}

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

bool isField(const QString& field, const QString& name)
{
    // Case is ignored: "id_doklad" matches "ID_Doklad".
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace kmenak
