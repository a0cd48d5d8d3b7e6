#pragma once

#include "app/documentregister.h"
#include "widgets/screen.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDialog;
class QPushButton;
class QShowEvent;
class QSplitter;

namespace kmenak {

class DataSet;
class DataSetModel;
class DBGrid;
class DBNavigator;
class TFGlobal;
class ZoomBar;
struct FieldSpec;

// "Doklady - sklady": the working screen of one section. Its production
// documents and delivery notes, the centre's sections, the section's
// localities, the warehouses and the external suppliers' localities, each
// place with its stock. Every list follows the data module's chain, so
// choosing a section changes them all.
class TFSklady : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFSklady(TFGlobal& global, QWidget* parent = nullptr);
    ~TFSklady() override;

    // The columns of the grids.
    static const QList<FieldSpec>& vyrobaFields();
    static const QList<FieldSpec>& dodaciFields();
    static const QList<FieldSpec>& usekFields();
    static const QList<FieldSpec>& lokalitaFields();
    static const QList<FieldSpec>& lokalitaExtFields();

    std::optional<MainWindowButton> mainWindowButton() const override;
    // The two document lists' columns.
    QList<SavedGrid> savedGrids() const override;
    // The lists as showing the screen reads them.
    void prepareForPicture() override;

    // What showing the screen does: the stock rebuilt when anything changed,
    // the places and their stock read, the shared switch copied in.
    void FormShow();

    // The controls' actions, as using them does.
    void CBPotvrzeneClick();
    void BBLokalitaClick();
    void BBOdberatelClick();
    void BBExtDodavatelClick();
    void BBHlavniOknoClick();
    void BBPodnikClick();
    void BBVyrDoklClick();
    void BBDodaciDoklClick();

    // The hint over a cell of the locality list: the type with its meaning
    // over "Kód", the stand over "Etáž", none elsewhere.
    QString localityHint(const QModelIndex& index) const;
    // The same over the external localities' type, and the supplier's name
    // over its IČO.
    QString externalLocalityHint(const QModelIndex& index) const;

    DocumentRegister& data() { return data_; }

    QSplitter* splitter() const { return splitter_; }
    DBGrid* DBGVyroba() const { return vyroba_; }
    DBGrid* DBGDodaci() const { return dodaci_; }
    DBGrid* DBGrid1() const { return usek_; }
    DBGrid* DBGLokalita() const { return lokalita_; }
    DBGrid* DBGLokalitaStav() const { return lokalitaStav_; }
    DBGrid* DBGSklady() const { return sklady_; }
    DBGrid* DBGSkladyStav() const { return skladyStav_; }
    DBGrid* DBGLokalitaExt() const { return lokalitaExt_; }
    DBGrid* DBGLokalitaExtStav() const { return lokalitaExtStav_; }
    DBNavigator* DBNavigatorVyroba() const { return navVyroba_; }
    DBNavigator* DBNavigatorOdvoz() const { return navOdvoz_; }
    DBNavigator* DBNavigatorLokalita() const { return navLokalita_; }
    DBNavigator* DBNavigatorOdberatel() const { return navOdberatel_; }
    DBNavigator* DBNavigatorLokExt() const { return navLokExt_; }
    QPushButton* BBVyrDokl() const { return vyrDokl_; }
    QPushButton* BBDodaciDokl() const { return dodaciDokl_; }
    QPushButton* BBLokalita() const { return bLokalita_; }
    QPushButton* BBOdberatel() const { return bOdberatel_; }
    QPushButton* BBExtDodavatel() const { return bExtDodavatel_; }
    QPushButton* BBMain() const { return hlavniOkno_; }
    QPushButton* BBPodnik() const { return bPodnik_; }
    QPushButton* BBZpet() const { return zpet_; }
    QCheckBox* CBPotvrzene() const { return potvrzene_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A grid over ds with these columns (every column of ds when none).
    DBGrid* addGrid(DataSet& ds, const QList<FieldSpec>& fields, bool readOnly);
    // A navigator over ds with Insert and Delete (and Post when asked).
    DBNavigator* addNavigator(DataSet& ds, bool withPost);
    // The document grids' columns as the grid-layout file left them.
    void restoreLayout();
    // Runs the modal editor on the current row of its table, when there is
    // one (a new row included).
    void runEditor(QDialog* editor, DataSet& table);

    DocumentRegister data_;
    QSplitter* splitter_;
    DBGrid* vyroba_;
    DBGrid* dodaci_;
    DBGrid* usek_;
    DBGrid* lokalita_;
    DBGrid* lokalitaStav_;
    DBGrid* sklady_;
    DBGrid* skladyStav_;
    DBGrid* lokalitaExt_;
    DBGrid* lokalitaExtStav_;
    DBNavigator* navVyroba_;
    DBNavigator* navOdvoz_;
    DBNavigator* navLokalita_;
    DBNavigator* navOdberatel_;
    DBNavigator* navLokExt_;
    QPushButton* vyrDokl_;
    QPushButton* dodaciDokl_;
    QPushButton* bLokalita_;
    QPushButton* bOdberatel_;
    QPushButton* bExtDodavatel_;
    QPushButton* hlavniOkno_;
    QPushButton* bPodnik_;
    QPushButton* zpet_;
    QCheckBox* potvrzene_;
    ZoomBar* zoomBar_;
};

} // namespace kmenak
