#pragma once

#include "base/event.h"
#include "data/fieldvalue.h"
#include "data/database.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace kmenak {

// A shared cursor over the rows of a table or a query: a current row, the
// states browse / edit / insert, events, a filter, an ordering and
// master-detail links. Screens and operations follow the same dataset, so a
// change made through one is seen by all at once.
//
// Values are held in the kind of their column (data/fieldvalue.h).
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    enum class PostErrorAction { Fail, Abort };

    using FieldDef = kmenak::FieldDef;

    // The checks of the dataset's owner (the data module for its tables, a
    // screen for its own datasets); nobody else sets them. A before-guard
    // that returns false cancels the operation, which then returns false
    // without changing anything.
    struct Guards {
        std::function<bool(DataSet&)> beforeInsert;
        std::function<bool(DataSet&)> beforeEdit;
        std::function<bool(DataSet&)> beforePost;
        std::function<bool(DataSet&)> beforeDelete;
        // beforeDelete asks the user itself, so no control asks again.
        bool beforeDeleteAsks = false;
        // Deletes the rows that go with the current one, in the transaction
        // that then deletes it: both go, or neither does.
        std::function<void(DataSet&)> deleteAlso;
        // A post the database refused: Abort when the owner has told the user
        // (the row stays in editing), Fail to throw the DbError.
        std::function<PostErrorAction(DataSet&, const DbError&)> onPostError;
    };

    explicit DataSet(Database& db, QObject* parent = nullptr);
    ~DataSet() override;

    Database& database() const { return *db_; }
    Guards guards;

    // What happened, told to every listener (screens, the data module,
    // operations) that subscribed. afterScroll follows every change of the
    // current row and every re-read (open, refresh, filter, a detail
    // following its master), also when the dataset is empty afterwards.
    Event afterOpen;
    Event onNewRecord; // new row, master keys already set
    Event afterInsert;
    Event afterPost;
    Event afterCancel;
    Event afterDelete;
    Event afterScroll;

    // --- opening
    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // A read-only dataset refuses append, edit and remove with a DbError.
    virtual bool isReadOnly() const { return false; }
    // Re-reads the rows, staying on the same row when it still exists.
    void refresh();

    // A condition in SQL over the columns of the rows ("Lokalita=2",
    // "ID_Sklad<90000000"), applied while filtered is on. Built by the
    // application from fixed fragments only.
    void setFilter(const QString& condition);
    const QString& filter() const { return filter_; }
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }

    // Ordering by fields separated by ';' ("ID_Podnik;ID_Zavod").
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return indexFields_; }

    // Master-detail: this dataset shows the rows whose detailFields equal the
    // masterFields of the master's current row; lists separated by ';'.
    // The key is the master's stored row: without a current row in the master,
    // or while the master's new row is not posted, it shows no rows. The
    // master posts its details' pending edits before it moves or posts a new
    // key, and re-reads them after it moves, is re-read, or posts a changed
    // key. A null master removes the link.
    void setMaster(DataSet* master, const QString& masterFields, const QString& detailFields);
    DataSet* master() const { return master_; }

    // --- fields
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& field(int index) const { return fields_[index]; }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Values of the current row (the pending values while editing).
    QVariant value(const QString& name) const;
    QVariant value(int field) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // The value of the current row as stored, the pending edit aside; empty
    // for a row being inserted.
    QVariant storedValue(const QString& name) const;
    // Converts the value to the field's kind; only in edit or insert state.
    // An empty string stores an empty cell. Throws DbError when the value
    // cannot be converted ("abc" into an integer field).
    void setValue(const QString& name, const QVariant& value);
    void setValue(int field, const QVariant& value);

    // Any row, for grids.
    QVariant rowValue(int row, int field) const;
    // The plain text of a cell (fieldDisplayText).
    QString displayText(int row, int field) const;

    // --- navigation
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; } // -1 when there is no row
    // Both are set on an empty dataset; a move to a row clears them.
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();  // on the last row sets eof()
    void prior(); // on the first row sets bof()
    void moveTo(int row);
    // Moves to the first row whose fields (separated by ';') equal the values,
    // compared in the fields' kinds; afterScroll fires when a row is found.
    bool locate(const QString& fields, const QVariantList& values);

    // --- editing (navigation posts a pending edit first)
    bool append();
    bool edit();
    // Writes the pending row. On failure the row stays in edit or insert
    // with its pending values; throws DbError unless onPostError answers
    // Abort. Without a pending edit there is nothing to write (true).
    bool post();
    void cancel();
    // Deletes the current row; the next row (or the new last one) becomes
    // current. In insert state it cancels the new row instead.
    bool remove();

signals:
    void dataReset();
    void currentRowChanged(int row);
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void stateChanged(DataSet::State state);

protected:
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
    };

    // The statement that reads the rows, with its parameters bound; with
    // row ids, the row id is its first column.
    virtual Statement selectStatement() = 0;
    virtual bool hasRowIds() const = 0;
    // Writing; a read-only dataset throws. insertRow and updateRow give the
    // row id of the written row (an update may change it).
    virtual qint64 insertRow(const Row& row) = 0;
    virtual qint64 updateRow(const Row& before, const Row& after) = 0;
    virtual void deleteRow(const Row& row) = 0;
    // Reads one stored row back; false when it is not there.
    virtual bool readRow(qint64 rowid, Row& row);
    virtual QList<FieldDef> readFieldDefs() = 0;
    // Called with the rows as read, before they are converted to the kinds.
    virtual void completeFieldDefs(const QVector<Row>& rows);
    // Whether the field's kind is known before its values are read.
    virtual bool isKindKnown(int field) const;

    // " where ..." (master link and filter) or empty; the link values are the
    // named parameters bound by bindWhereParams.
    QString whereClause() const;
    QVariantList whereParams() const;
    void bindWhereParams(Statement& statement) const;
    QString orderClause() const; // " order by ..." or empty
    // Converts a value as read from the database to the field's kind, or
    // keeps it as it is when it does not convert.
    QVariant fromStored(int field, const QVariant& value) const;

    QVector<Row> rows_;
    QList<FieldDef> fields_;

private:
    enum class MasterChange { Moved, Reread, Closed };

    void load();
    void reload(bool keepRow);
    void setCurrent(int row, bool notify = true);
    void setState(State s);
    bool checkBrowseMode();
    template <class T>
    void changeReadSetting(T& setting, const T& value, bool reread);
    bool postDetails();
    bool changesDetailKey() const;
    void notifyDetails(MasterChange change);
    void masterChanged(MasterChange change);
    void checkActive() const;
    void checkWritable() const;
    int checkedField(const QString& name) const;
    QVariant convert(int field, const QVariant& value) const;
    QVariantList masterKey() const;

    Database* db_;
    State state_ = State::Inactive;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    Row pending_;
    QString filter_;
    bool filtered_ = false;
    QString indexFields_;
    DataSet* master_ = nullptr;
    QStringList masterFields_;
    QStringList detailFields_;
    QVariantList loadedMasterKey_;
    QList<DataSet*> details_;
    int rowBeforeInsert_ = -1;
};

// A field of a row as users type it and as files carry it (fieldEditText of
// data/fieldvalue.h).
QString fieldEditText(const DataSet& dataSet, int row, int field, const QLocale& locale = displayLocale());
// A field of a row as grids and lists show it (fieldGridText).
QString fieldGridText(const DataSet& dataSet, int row, int field);

// A table of the database, editable.
class TableDataSet : public DataSet {
    Q_OBJECT
public:
    TableDataSet(Database& db, const QString& table, QObject* parent = nullptr);
    const QString& tableName() const { return table_; }
    void setTableName(const QString& table); // only while inactive

protected:
    Statement selectStatement() override;
    bool hasRowIds() const override { return true; }
    qint64 insertRow(const Row& row) override;
    qint64 updateRow(const Row& before, const Row& after) override;
    void deleteRow(const Row& row) override;
    bool readRow(qint64 rowid, Row& row) override;
    QList<FieldDef> readFieldDefs() override;

private:
    QString columnList() const;

    QString table_;
};

// A query with named parameters, read-only. Columns without a declared type
// take their kind from their first non-null value.
class QueryDataSet : public DataSet {
    Q_OBJECT
public:
    explicit QueryDataSet(Database& db, const QString& sql = {}, QObject* parent = nullptr);
    void setSql(const QString& sql); // closes the dataset
    const QString& sql() const { return sql_; }
    // Named parameter, ":IdPodnik" or "IdPodnik"; used from the next read on.
    void setParam(const QString& name, const QVariant& value);
    bool isReadOnly() const override { return true; }

protected:
    Statement selectStatement() override;
    bool hasRowIds() const override { return false; }
    qint64 insertRow(const Row& row) override;
    qint64 updateRow(const Row& before, const Row& after) override;
    void deleteRow(const Row& row) override;
    QList<FieldDef> readFieldDefs() override;
    void completeFieldDefs(const QVector<Row>& rows) override;
    bool isKindKnown(int field) const override;

private:
    QString sql_;
    QVariantMap params_;
    QVector<bool> guessed_; // kind not declared and no value seen yet
};

} // namespace kmenak
