#pragma once

#include "data/dataset.h"
#include "widgets/screen.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace kmenak {

class DataSetModel;
class DBEdit;
class DBGrid;
class TFGlobal;

// "Data LHP/LHO": the stand storeys and species imported from the forest
// plan, beside the code list of tree species. It imports a plan file and
// serves as the modal chooser of a stand (locality editor) and of a species
// (performance record editor).
class TFPorostyXml : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFPorostyXml(TFGlobal& global, QWidget* parent = nullptr);

    // The choice carried in and out. Callers set IdEtaz (and DrKod) before
    // showing the screen; "Vybrat" sets them all, "Zpět" leaves them.
    qint64 IdEtaz = 0; // stand storey, LhpEtaz.IdEtaz
    int DrKod = 0;     // tree species, C_Drevina.NKOD; 0 for none
    qint64 LHC = 0;    // LHC_KOD of the chosen storey
    qint64 Odd = 0;
    QString Dil;
    QString Por;
    QString Etaz;

    // Imports the plan file and shows the new data. A refused file is
    // reported and the old data stay on show.
    void XmlToDb(const QString& xmlFile);
    // Opens the three views, moves to the storey IdEtaz and to the species
    // DrKod (below 1: the storey's first species).
    void ShowDb();
    std::optional<MainWindowButton> mainWindowButton() const override;
    // The plan's data as showing the screen reads them.
    void prepareForPicture() override;

    // The stand chooser: opens on the storey and gives the chosen one, or
    // nothing when the screen was left without choosing.
    std::optional<qint64> chooseStand(qint64 idEtaz);
    // The species chooser: opens on the storey and the species (0: the
    // storey's first species) and gives the chosen species code.
    std::optional<int> chooseSpecies(qint64 idEtaz, int drKod);

    // The buttons' actions, as clicking them does.
    void BNacistClick();
    void BVybratClick();

    DBEdit* ELhcKod() const { return lhcKod_; }
    DBEdit* ELhcNaz() const { return lhcNaz_; }
    QLineEdit* EPocetEtazi() const { return pocetEtazi_; }
    QLineEdit* EDrZkr() const { return drZkr_; }
    DBGrid* DBGridEtaz() const { return gridEtaz_; }
    DBGrid* DBGridDrv() const { return gridDrv_; }
    DBGrid* DBGridDrevina() const { return gridDrevina_; }
    QPushButton* BNacist() const { return nacist_; }
    QPushButton* BVybrat() const { return vybrat_; }
    QPushButton* BZpet() const { return zpet_; }
    DataSet& FDQEtaz() { return etaz_; }
    DataSet& FDQDrv() { return drv_; }
    DataSet& FDQDrevina() { return drevina_; }

    // Closing the screen closes its three views.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void drvAfterScroll();
    void drevinaAfterScroll();
    void closeViews();

    QueryDataSet etaz_;    // all storeys
    QueryDataSet drv_;     // the species of the current storey
    QueryDataSet drevina_; // the code list of tree species
    // Set while one species grid moves the other, so that the moved one does
    // not move the first back (a storey may list a species twice).
    bool syncing_ = false;

    DBEdit* lhcKod_;
    DBEdit* lhcNaz_;
    QLineEdit* pocetEtazi_;
    QLineEdit* drZkr_;
    DataSetModel* etazModel_;
    DataSetModel* drvModel_;
    DataSetModel* drevinaModel_;
    DBGrid* gridEtaz_;
    DBGrid* gridDrv_;
    DBGrid* gridDrevina_;
    QPushButton* nacist_;
    QPushButton* vybrat_;
    QPushButton* zpet_;
};

} // namespace kmenak
