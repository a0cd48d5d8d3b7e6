#pragma once

#include "master/roweditor.h"
#include "widgets/dbedit.h"

#include <QList>

class QLineEdit;

namespace kmenak {

class TFGlobal;
struct FieldSpec;

// "Odběratel": the editor of a customer's or supplier's warehouse, whose
// identifier is its IČO and is never typed.
class TFEditOdberatel : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditOdberatel(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    // Every data-bound field read-only (true) or editable; ID_Sklad stays
    // read-only either way.
    void NastavRO(bool ro);
    // Opens the warehouse table when it is closed.
    void openTable();
    void prepareForPicture() override { openTable(); }

    // What the IČO check found.
    enum class IcoCheck { Valid, Invalid, Reverted };
    // Checks the typed IČO: a valid one becomes ICO and ID_Sklad; a warehouse
    // others refer to keeps its numbers (Reverted, the user told).
    IcoCheck checkIco();

    QLineEdit* DBEICO() const { return ico_; }
    DBEdit* DBEIDSklad() const { return idSklad_; }
    DBEdit* DBENazev() const { return edits_.value(0); }
    DBEdit* DBEStat() const { return stat_; }
    const QList<DBEdit*>& edits() const { return edits_; }

protected:
    bool save() override;

private:
    void showIcoProblem();
    void icoEdited(const QString& text);
    void icoLeft();
    void showIco();

    QLineEdit* ico_;
    FieldLink icoLink_;
    QString icoProblem_; // why the last check found the IČO invalid
    DBEdit* idSklad_;
    DBEdit* stat_;
    QList<DBEdit*> edits_; // the data-bound edits the user may change
};

} // namespace kmenak
