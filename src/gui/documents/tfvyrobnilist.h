#pragma once

#include "app/productiondocument.h"
#include "documents/documentscreen.h"

#include <QModelIndex>
#include <QString>

class QPushButton;

namespace kmenak {

class ColumnCaptions;
class DBGrid;
class DBNavigator;
class TFGlobal;

// "Výrobní doklad": the production document under the register's cursor,
// its header over its records. The screen shows and edits the working
// tables of ProductionDocument; saving, confirming and the correction by
// subtraction are the document's own.
class TFVyrobniList : public DocumentScreen {
    Q_OBJECT
public:
    explicit TFVyrobniList(TFGlobal& global, QWidget* parent = nullptr);
    ~TFVyrobniList() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    // The document with the most records, its chain made current.
    void prepareForPicture() override;

    ProductionDocument& document() { return document_; }

    // The assortment chooser on the current record.
    void chooseAssortment();

    // The hint over a cell of the record grid: the description of the code
    // over the assortment, movement kind, performance and sub-performance,
    // the name over a species, locality or warehouse, none elsewhere.
    QString recordHint(const QModelIndex& index) const;

    DBGrid* DBGrid1() const { return headerGrids_.first(); }
    DBGrid* DBGrid2() const { return detailGrid_; }
    ColumnCaptions* recordCaptions() const { return detailCaptions_; }
    DBNavigator* DBNavigator2() const { return navigator_; }
    QPushButton* BBCopyVyrList() const { return copy_; }
    QPushButton* BBVykon() const { return vykon_; }

private:
    void loadWorking() override;
    void saveDocument(bool confirm) override;
    void correctDocument() override;
    QString documentText(const QStringList& headerOrder, const QStringList& recordOrder) override;
    void exportDocumentText(const QStringList& headerOrder, const QStringList& recordOrder) override;
    bool openDetailEditor(bool insert) override;
    void appendDetail() override;
    // The document deletes a manipulation whole, asking first.
    void deleteDetail() override;
    QString detailHint(const QModelIndex& index) const override { return recordHint(index); }
    void applyState() override;

    ProductionDocument document_;
    QPushButton* vykon_;
};

} // namespace kmenak
