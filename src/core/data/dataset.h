#pragma once

#include "data/columnkind.h"
#include "data/sqlite.h"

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
// Values are held in the kind of their column: Integer as qlonglong, Float as
// double, Flag as bool, Date as QDate, DateTime as QDateTime, texts as QString,
// an empty cell as a null QVariant.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class PostErrorAction { Fail, Abort };

    struct FieldDef {
        QString name;
        QString declaredType;
        ColumnType type;
    };

    // Events, as callbacks. A before-event that returns false cancels the
    // operation, which then returns false without changing anything.
    struct Events {
        std::function<void(DataSet&)> afterOpen;
        std::function<bool(DataSet&)> beforeInsert;
        std::function<void(DataSet&)> onNewRecord;   // new row, master keys already set
        std::function<void(DataSet&)> afterInsert;
        std::function<bool(DataSet&)> beforeEdit;
        std::function<bool(DataSet&)> beforePost;
        std::function<void(DataSet&)> afterPost;
        std::function<PostErrorAction(DataSet&, const DbError&)> onPostError;
        std::function<void(DataSet&)> afterCancel;
        std::function<bool(DataSet&)> beforeDelete;
        std::function<void(DataSet&)> afterDelete;
        std::function<void(DataSet&)> afterScroll;
    };

    explicit DataSet(Database& db, QObject* parent = nullptr);
    ~DataSet() override;

    Database& database() const { return *db_; }
    Events events;

    // --- opening
    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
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
    // Converts the value to the field's kind; only in edit or insert state.
    // An empty string stores an empty cell. Throws DbError when the value
    // cannot be converted ("abc" into an integer field).
    void setValue(const QString& name, const QVariant& value);
    void setValue(int field, const QVariant& value);

    // Any row, for grids.
    QVariant rowValue(int row, int field) const;
    // Display text: long text cut to its first 256 characters, dates as
    // "d.M.yyyy", flags as "True"/"False", other values as stored.
    QString displayText(int row, int field) const;

    // --- navigation
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; } // -1 when there is no row
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();  // on the last row sets eof()
    void prior(); // on the first row sets bof()
    void moveTo(int row);
    // Moves to the first row whose fields (separated by ';') equal the values.
    bool locate(const QString& fields, const QVariantList& values);

    // --- editing (navigation posts a pending edit first)
    bool append();
    bool edit();
    bool post();   // throws DbError unless onPostError answers Abort
    void cancel();
    bool remove(); // deletes the current row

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

    // The statement that reads the rows, with its parameters bound.
    virtual Statement selectStatement() = 0;
    // Writing; a read-only dataset throws.
    virtual qint64 insertRow(const Row& row) = 0;
    virtual void updateRow(const Row& before, const Row& after) = 0;
    virtual void deleteRow(const Row& row) = 0;
    virtual QList<FieldDef> readFieldDefs() = 0;

    QString whereClause() const;   // master link and filter, with "?" placeholders
    QVariantList whereParams() const;
    QString orderClause() const;

    QVector<Row> rows_;
    QList<FieldDef> fields_;

private:
    void load();
    void setCurrent(int row, bool notify = true);
    void setState(State s);
    void checkBrowseMode();
    void masterMoved();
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
};

// A table of the database, editable.
class TableDataSet : public DataSet {
    Q_OBJECT
public:
    TableDataSet(Database& db, const QString& table, QObject* parent = nullptr);
    const QString& tableName() const { return table_; }
    void setTableName(const QString& table); // only while inactive

protected:
    Statement selectStatement() override;
    qint64 insertRow(const Row& row) override;
    void updateRow(const Row& before, const Row& after) override;
    void deleteRow(const Row& row) override;
    QList<FieldDef> readFieldDefs() override;

private:
    QString table_;
};

// A query with named parameters, read-only.
class QueryDataSet : public DataSet {
    Q_OBJECT
public:
    explicit QueryDataSet(Database& db, const QString& sql = {}, QObject* parent = nullptr);
    void setSql(const QString& sql); // closes the dataset
    const QString& sql() const { return sql_; }
    // Named parameter, ":IdPodnik" or "IdPodnik".
    void setParam(const QString& name, const QVariant& value);

protected:
    Statement selectStatement() override;
    qint64 insertRow(const Row& row) override;
    void updateRow(const Row& before, const Row& after) override;
    void deleteRow(const Row& row) override;
    QList<FieldDef> readFieldDefs() override;

private:
    QString sql_;
    QVariantMap params_;
};

} // namespace kmenak
