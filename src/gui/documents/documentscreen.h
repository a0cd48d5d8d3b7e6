#pragma once

#include "documents/working.h"
#include "widgets/screen.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

class QCloseEvent;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QShowEvent;

namespace kmenak {

class ColumnCaptions;
class DataSet;
class DBGrid;
class DBNavigator;
class DocumentEditor;
class Event;
class PickListDelegate;
class TFGlobal;
class ZoomBar;

// A screen over one document of the register: its header in one or more
// grids over the header's working table, with upright captions, over the
// grid of its detail rows, which change only through the navigator and an
// editor. Saving, confirming, the correction by subtraction and the text
// copy are the document's own; this holds the controls around them, the
// lock state they show and the way out that asks about unsaved work.
//
// A screen derives from this, builds its grids and controls with the
// protected builders in its constructor and ends it with finishScreen().
class DocumentScreen : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    ~DocumentScreen() override;

    QList<SavedGrid> savedGrids() const override;
    // A shown document is read anew.
    void dataReplaced() override;

    // Loads the current document into the working tables.
    void loadDocument();
    // Shows the screen on the current document, loaded afresh also when the
    // screen is up already.
    void showDocument();

    // The controls' actions, as using them does.
    void BBUlozitClick();
    void BBPotvrditClick();
    void BBMinusClick();
    // The document as text: to the clipboard, then to the export file.
    void BBCopyClick();
    // The detail editor on the current row, or on a new one.
    void editDetail();
    void insertDetail();
    void BBZpetClick();
    void BBMainClick();

    ColumnCaptions* headerCaptions(int grid = 0) const { return headerCaptions_.value(grid); }
    PickListDelegate* headerPickLists() const { return pickLists_; }
    QPushButton* BBUlozit() const { return ulozit_; }
    QPushButton* BBPotvrdit() const { return potvrdit_; }
    QPushButton* BBMinus() const { return minus_; }
    QPushButton* BBSklady() const { return bSklady_; }
    QPushButton* BBPodnik() const { return bPodnik_; }
    QPushButton* BBMain() const { return hlavniOkno_; }
    QPushButton* BBZpet() const { return zpet_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

protected:
    using ColumnWidth = std::function<int(const WorkingColumn&)>;

    // header and detail are editor's working tables; editor is made after
    // this, so the constructor only keeps the references.
    DocumentScreen(TFGlobal& global, DocumentEditor& editor, DataSet& header, DataSet& detail, const QString& title,
                   QWidget* parent);

    // What the document does behind the shared controls.
    virtual void loadWorking() = 0;
    virtual void saveDocument(bool confirm) = 0;
    virtual void correctDocument() = 0;
    virtual QString documentText(const QStringList& headerOrder, const QStringList& detailOrder) = 0;
    virtual void exportDocumentText(const QStringList& headerOrder, const QStringList& detailOrder) = 0;
    // Opens the detail editor on the current row or on a new one, which the
    // editor numbers and appends itself; false when there is no editor.
    virtual bool openDetailEditor(bool insert) = 0;
    // A new detail row without the editor, and the navigator's delete.
    virtual void appendDetail() = 0;
    virtual void deleteDetail() = 0;
    // The hint over a cell of the detail grid; none when empty.
    virtual QString detailHint(const QModelIndex& index) const = 0;
    // The controls as the current document allows; a screen shows its own
    // state and calls showLock() for the shared buttons.
    virtual void applyState() = 0;
    // The header grids one row high, whatever size the zoom gives the font.
    virtual void fitHeader();

    // A header grid over the columns, only the typed ones editable, saved in
    // the layout file under section; its captions stand above it.
    DBGrid* addHeaderGrid(const QString& section, const QList<WorkingColumn>& columns, const QStringList& typed,
                          const ColumnWidth& width);
    // The detail grid, read-only, coloured by the header's correction state.
    DBGrid* makeDetailGrid(const QString& section, const QList<WorkingColumn>& columns, const ColumnWidth& width);
    // Year and month pick lists on the first header grid, refilled with the
    // lock state (the year may have turned since the last load).
    void addYearMonthPickLists(const QString& yearField, const QString& monthField);
    // A control that belongs to the header: a value typed in it is kept once
    // the focus leaves the header.
    void addHeaderControl(QWidget* control) { headerControls_.append(control); }
    // The shared buttons' state, and the navigator's.
    template <class Lock>
    void showLock(const Lock& lock, bool detailEditable)
    {
        showLock(lock.save, lock.saveHint, lock.confirm, lock.confirmHint, lock.correct, lock.correctHint,
                 detailEditable);
    }
    // A grid with its captions above it.
    static QLayout* captioned(ColumnCaptions* captions, DBGrid* grid, int stretch = 0);
    // Zoom at the left, the windows' buttons at the right.
    QHBoxLayout* bottomRow() const;
    // After the layout: the status line, the size, the tab order, the lock
    // state kept current on stateChanged, the grids as the layout file left
    // them, the zoom.
    void finishScreen(Event& stateChanged, std::initializer_list<QWidget*> tabChain);

    // Settles typing still pending in either working table; false (the user
    // told) when it cannot be saved.
    bool postWorking();
    bool hasHeader() const;
    // The header row's value; none while no document is loaded.
    QVariant headerValue(const QString& field) const;

    void showEvent(QShowEvent* event) override;
    // Every way out asks about unsaved work first.
    void closeEvent(QCloseEvent* event) override;

    QList<DBGrid*> headerGrids_;
    QList<ColumnCaptions*> headerCaptions_;
    DBGrid* detailGrid_ = nullptr;
    ColumnCaptions* detailCaptions_ = nullptr;
    DBNavigator* navigator_;
    QPushButton* ulozit_;
    QPushButton* potvrdit_;
    QPushButton* minus_;
    QPushButton* copy_;
    QPushButton* bSklady_;
    QPushButton* bPodnik_;
    QPushButton* hlavniOkno_;
    QPushButton* zpet_;
    ZoomBar* zoomBar_;

private:
    void showLock(bool save, const QString& saveHint, bool confirm, const QString& confirmHint, bool correct,
                  const QString& correctHint, bool detailEditable);
    bool inHeader(const QWidget* widget) const;
    void restoreLayout();

    DocumentEditor& editor_;
    DataSet& header_;
    DataSet& detail_;
    // The grids by their sections of the layout file.
    QList<std::pair<QString, DBGrid*>> layoutSections_;
    QList<QWidget*> headerControls_;
    PickListDelegate* pickLists_ = nullptr;
    QString yearField_;
    QString monthField_;
};

} // namespace kmenak
