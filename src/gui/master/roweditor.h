#pragma once

#include "widgets/screen.h"

#include <QDialog>
#include <QList>

class QGridLayout;
class QPushButton;
class QShowEvent;

namespace kmenak {

class DBEdit;
class TableDataSet;
class TFGlobal;

// A modal editor of the current row of one of the data module's tables.
// Shown, it puts the row into editing unless the row is new; OK saves it and
// closes, a refused save keeps it open with the row still in editing; any
// other way of closing cancels the change and drops a new row.
class RowEditor : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    // Saves the row as the OK button does.
    void BBOKClick();

    TableDataSet& table() const { return table_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BBZpet() const { return zpet_; }

    void done(int result) override;

protected:
    RowEditor(TFGlobal& global, TableDataSet& table, const QString& caption, QWidget* parent);

    // Lays out the forms one under the other with their labels aligned, the
    // buttons under them, and fixes the size.
    void finishLayout(const QList<QGridLayout*>& forms);
    // After the row went into editing or was found new, as the editor shows.
    virtual void prepare(bool inserting) { (void)inserting; }
    // Saves the row; true closes the editor as accepted.
    virtual bool save();

    void showEvent(QShowEvent* event) override;

private:
    // Reports any text an edit still holds that its field refused; false
    // when there was one, so that the row is not saved with the old value.
    bool editsSettled();

    TableDataSet& table_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

// The enterprise number ("Číslo podniku"), read-only, as the first form of
// the plant, centre and section editors.
QGridLayout* enterpriseNumberForm(QWidget* owner, TFGlobal& global);

} // namespace kmenak
