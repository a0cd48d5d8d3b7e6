/*
 * Binds a table view to a DataSetModel so the grid's current cell and the dataset's current row
 * follow each other, and keeps the model's hidden fields as hidden columns. Moves in one direction
 * are told apart from the other by the syncing_ flag: followDataSet raises it while it moves the
 * grid, and currentChanged then leaves the dataset alone. Cell editing is checked in two steps:
 * edit records which cell opened an editor, and commitData tests the typed text against that
 * cell's field before the model sees it. A refused editor is remembered so closeEditor keeps it
 * open until Esc. Columns are addressed by field name, and layouts are read and applied in the
 * order the user sees them.
 */
#include "widgets/dbgrid.h"

#include "data/dataset.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbnavigator.h"
#include "widgets/widgetdialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolTip>

namespace kmenak {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->setSectionsMovable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DBGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    QTableView::setModel(model);
    // Any other model leaves model_ null, so the view shows it without the dataset binding or
    // hidden columns.
    model_ = qobject_cast<DataSetModel*>(model);
    if (!model_)
        return;
    // On reset, applyHidden is connected before followDataSet and so runs first: hidden columns
    // are settled before followDataSet picks the first visible column.
    connections_ = {
        connect(model_, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet),
        connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::followDataSet),
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::followDataSet),
        connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::applyHidden),
        connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::followDataSet),
        connect(model_, &QAbstractItemModel::columnsInserted, this, &DBGrid::applyHidden),
        connect(model_, &DataSetModel::hiddenChanged, this, &DBGrid::applyHidden),
    };
    applyHidden();
    followDataSet();
}

void DBGrid::applyHidden()
{
    if (!model_)
        return;
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnHidden(c, model_->isHidden(model_->fieldName(c)));
}

int DBGrid::firstVisibleColumn() const
{
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            return h->logicalIndex(v);
    return -1;
}

void DBGrid::followDataSet()
{
    if (!model_ || model_->isUpdating())
        return;
    const DataSet* ds = model_->dataSet();
    const int row = ds && ds->isActive() ? ds->currentRow() : -1;
    // Raised for the whole call, so currentChanged, which setCurrentIndex triggers, does not treat
    // the move as the user's and move the dataset back.
    QScopedValueRollback guard(syncing_, true);
    if (row < 0 || row >= model_->rowCount()) {
        if (currentIndex().isValid())
            setCurrentIndex({});
        return;
    }
    // The column the user was in is kept; only a grid without a current cell starts at the first
    // shown column. For example, with the grid at (1, 2) and the dataset moving to row 3, the grid
    // goes to (3, 2).
    int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    if (column < 0)
        column = 0;
    if (currentIndex().row() != row || currentIndex().column() != column)
        setCurrentIndex(model_->index(row, column));
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Changes the grid makes itself (following the dataset, or Qt moving the
    // current index while rows come and go) are no user's move.
    if (syncing_ || !model_ || model_->isUpdating() || !current.isValid())
        return;
    DataSet* ds = model_->dataSet();
    if (!ds || !ds->isActive() || current.row() == ds->currentRow())
        return;
    try {
        // moveTo may refuse, by throwing Error or by staying on the old row, when a pending edit
        // cannot be saved.
        ds->moveTo(current.row());
    } catch (const Error& e) {
        showError(dialogs_ ? dialogs_ : model_->dialogs(), this, e.message());
    }
    // A dataset that could not leave its row keeps the grid on it too.
    if (ds->currentRow() != current.row())
        followDataSet();
}

// Check boxes toggle here too, whatever the edit triggers say.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (readOnly_)
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    // editing_ is only recorded when an editor is really open, so commitData checks the typed text
    // against the cell that opened it.
    if (opened && state() == EditingState)
        editing_ = index;
    return opened;
}

QString DBGrid::cellHint(const QModelIndex& index) const
{
    // Empty without a callback or over no cell.
    return cellHint_ && index.isValid() ? cellHint_(index) : QString();
}

bool DBGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !cellHint_)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString hint = cellHint(index);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
    // The event is consumed, so while a callback is set the model's own tool tips are never shown.
    return true;
}

void DBGrid::setReadOnly(bool readOnly) { readOnly_ = readOnly; }

DBNavigator* DBGrid::navigator() const
{
    const DataSet* ds = model_ ? model_->dataSet() : nullptr;
    if (!ds)
        return nullptr;
    QWidget* screen = window();
    // The first match is used. A navigator in another window below this one, or one hidden within
    // the window, is skipped.
    for (DBNavigator* nav : screen->findChildren<DBNavigator*>())
        if (nav->dataSet() == ds && nav->window() == screen && nav->isVisibleTo(screen))
            return nav;
    return nullptr;
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Insert and Delete are the navigator's buttons, asking what they ask;
    // a cell being edited keeps its keys.
    const bool insert = event->key() == Qt::Key_Insert;
    if ((insert || event->key() == Qt::Key_Delete) && event->modifiers() == Qt::NoModifier
        && state() != EditingState) {
        if (DBNavigator* nav = navigator()) {
            const auto button = insert ? DBNavigator::Button::Insert : DBNavigator::Button::Delete;
            // A hidden or disabled button lets the key fall through to the table view's own
            // handling.
            if (nav->isButtonVisible(button) && nav->button(button)->isEnabled()) {
                event->accept();
                nav->click(button);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

namespace {

// The text typed into a cell's editor: a line edit, or a pick list's own.
QLineEdit* typingBox(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line;
    // A non-editable pick list has no typed text, and any other editor gives null, so commitData
    // does not check it.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->isEditable())
        return combo->lineEdit();
    return nullptr;
}

} // namespace

// A text that is not wholly a value of its column's kind is refused before
// the model sees it: the editor stays open with the text, marked, and keeps
// the focus.
void DBGrid::commitData(QWidget* editor)
{
    QLineEdit* box = typingBox(editor);
    const DataSet* ds = model_ ? model_->dataSet() : nullptr;
    const int field = ds && editing_.isValid() ? ds->fieldIndex(model_->fieldName(editing_.column())) : -1;
    if (box && field >= 0) {
        // An empty problem text means the text is a whole value of the field's kind.
        const QString problem = typedValueProblem(ds->field(field), box->text(), columnCaption(editing_.column()));
        if (!problem.isEmpty()) {
            refusedEditor_ = editor;
            QPalette marked = box->palette();
            marked.setColor(QPalette::Base, QColor(255, 205, 205));
            box->setPalette(marked);
            showError(dialogs_ ? dialogs_ : model_->dialogs(), this, problem);
            // Later, so a focus change under way (the cell being left) is over.
            QTimer::singleShot(0, editor, [editor] { editor->setFocus(Qt::OtherFocusReason); });
            // Returning before the base call leaves the model, and so the row, with the value it
            // had.
            return;
        }
    }
    refusedEditor_ = nullptr;
    QTableView::commitData(editor);
}

bool DBGrid::settle()
{
    if (state() != EditingState)
        return true;
    // The open editor is the viewport's shown child.
    QWidget* editor = nullptr;
    // Of several shown children, the last one found is taken.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            editor = child;
    if (!editor)
        return true;
    commitData(editor);
    if (refusedEditor_)
        return false;
    // The base class is called directly: this skips the refused-editor check, which commitData has
    // just passed, and the move to the next cell.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Enter in a cell commits it (the delegate's hint for Enter) and moves on
// to the next cell of the row, without opening its editor. A refused
// editor stays open; Esc drops it.
void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused editor closes only on RevertModelCache, the hint Esc gives; any other hint leaves
    // it open with its text.
    if (editor == refusedEditor_ && hint != QAbstractItemDelegate::RevertModelCache)
        return;
    refusedEditor_ = nullptr;
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveToNextCell();
}

void DBGrid::moveToNextCell()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QHeaderView* h = horizontalHeader();
    // Walks visual positions after the current one and skips hidden columns. For example, with
    // visual order of logical columns 2, 0, 1, column 0 hidden and the current cell in column 2,
    // the walk skips 0 and lands on 1. At the last shown column the cell stays put.
    for (int v = h->visualIndex(current.column()) + 1; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c)) {
            setCurrentIndex(current.sibling(current.row(), c));
            return;
        }
    }
}

QString DBGrid::columnCaption(int column) const
{
    // Expects a model to be set; commitData only calls it after finding a field through the model.
    const QString field = model_->fieldName(column);
    for (const ColumnCaptions* strip : window()->findChildren<ColumnCaptions*>())
        if (strip->grid() == this)
            if (const VerticalLabel* label = strip->label(field))
                return label->text();
    return model_->title(field);
}

int DBGrid::columnOf(const QString& field) const { return model_ ? model_->columnOf(field) : -1; }

void DBGrid::setFieldWidth(const QString& field, int width)
{
    const int c = columnOf(field);
    if (c >= 0)
        setColumnWidth(c, width);
}

int DBGrid::fieldWidth(const QString& field) const
{
    const int c = columnOf(field);
    return c >= 0 ? columnWidth(c) : -1;
}

DBGrid::Columns DBGrid::visibleColumnsInDisplayOrder() const
{
    Columns columns;
    if (!model_)
        return columns;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            columns.append({model_->fieldName(c), h->sectionSize(c)});
    }
    return columns;
}

void DBGrid::applyLayout(const Columns& columns)
{
    QHeaderView* h = horizontalHeader();
    int position = 0;
    for (const auto& [field, width] : columns) {
        const int c = columnOf(field);
        if (c < 0)
            continue;
        setColumnWidth(c, width);
        // Each listed column goes right after the one placed before it. For example, with order a,
        // b, c and the list b, a, b moves to 0 (b, a, c), and a is moved to 1, where it already
        // is. A skipped name does not advance the position.
        h->moveSection(h->visualIndex(c), position);
        position = h->visualIndex(c) + 1;
    }
}

} // namespace kmenak
