#pragma once

#include "widgets/screen.h"

#include <QList>
#include <QString>
#include <QWidget>

class QDialog;
class QPushButton;
class QSplitter;

namespace kmenak {

class DataSet;
class DataSetModel;
class DBGrid;
class DBNavigator;
class TFGlobal;
class ZoomBar;
struct FieldSpec;

// "Podnik": the enterprise, its plants, their centres and the centres'
// sections in four panels, each level with its editor.
class TFPodnik : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFPodnik(TFGlobal& global, QWidget* parent = nullptr);
    ~TFPodnik() override;

    // The columns of the four grids.
    static const QList<FieldSpec>& podnikFields();
    static const QList<FieldSpec>& zavodFields();
    static const QList<FieldSpec>& strediskoFields();
    static const QList<FieldSpec>& usekFields();

    std::optional<MainWindowButton> mainWindowButton() const override;

    // The controls' actions, as using them does.
    void BBPodnikClick();
    void BBZavodClick();
    void BBStrediskoClick();
    void BBUsekClick();
    void BBHlavniOknoClick();
    void BBDokladyClick();

    QSplitter* splitter() const { return splitter_; }
    DBGrid* DBGPodnik() const { return grids_[0]; }
    DBGrid* DBGZavod() const { return grids_[1]; }
    DBGrid* DBGStredisko() const { return grids_[2]; }
    DBGrid* DBGUsek() const { return grids_[3]; }
    DBNavigator* DBNZavod() const { return navigators_[0]; }
    DBNavigator* DBNStredisko() const { return navigators_[1]; }
    DBNavigator* DBNUsek() const { return navigators_[2]; }
    QPushButton* BBPodnik() const { return podnik_; }
    QPushButton* BBZavod() const { return zavod_; }
    QPushButton* BBStredisko() const { return stredisko_; }
    QPushButton* BBUsek() const { return usek_; }
    QPushButton* BBDoklady() const { return doklady_; }
    QPushButton* BBHlavniOkno() const { return hlavniOkno_; }
    QPushButton* BBZpet() const { return zpet_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

private:
    // A panel: its grid over the table, a button and, below the enterprise,
    // the navigator.
    QWidget* addPanel(DataSet& table, const QList<FieldSpec>& fields, bool readOnly, QPushButton* button,
                      bool withNavigator);
    // Opens the editor on the current row of its table, when there is one.
    void openEditor(QDialog* editor, const DataSet& table);

    QSplitter* splitter_;
    QList<DBGrid*> grids_;
    QList<DBNavigator*> navigators_;
    QPushButton* podnik_;
    QPushButton* zavod_;
    QPushButton* stredisko_;
    QPushButton* usek_;
    QPushButton* doklady_;
    QPushButton* hlavniOkno_;
    QPushButton* zpet_;
    ZoomBar* zoomBar_;
};

} // namespace kmenak
