#pragma once

#include "Utilities.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QTableView;

class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

// A table of named, typed columns with one change callback.
class GenericTableBase {
public:
    typedef void (*ChangeCallback)(void* a_data);

    explicit GenericTableBase(bool a_readOnly);
    virtual ~GenericTableBase();
    virtual void notifyObservers();
    virtual void dropData(const char* a_text);
    virtual int32_t size() const;
    virtual QVariant value(int a_row, int a_column) const;
    virtual void setValue(int a_row, int a_column, const QVariant& a_value);

    // A table has one callback; a new registration replaces the old one.
    void RegisterCallbackOnChange(ChangeCallback a_callback, void* a_data);

    std::vector<std::string> m_columnNames;
    std::vector<QVariant::Type> m_columnTypes;
    bool m_readOnly;
    ChangeCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
};

// A table over row records T offering value(column) and setValue(column, v).
template <typename T>
class GenericTable : public GenericTableBase {
public:
    // Changes made while a transaction lives notify the callback once, at its end.
    class Transaction : NonCopyable {
    public:
        explicit Transaction(GenericTable& a_table) : m_table(a_table) {}
        ~Transaction()
        {
            if (m_table.m_callback)
                m_table.m_callback(m_table.m_callbackData);
        }

    private:
        GenericTable& m_table;
    };

    // Columns as pairs of name and type, ended by nullptr:
    // GenericTable(true, "Time", QVariant::DateTime, nullptr).
    template <typename... Columns>
    explicit GenericTable(bool a_readOnly, Columns... a_columns) : GenericTableBase(a_readOnly)
    {
        addColumns(a_columns...);
    }

    int32_t size() const override { return int32_t(m_rows.size()); }

    QVariant value(int a_row, int a_column) const override
    {
        return isRow(a_row) ? m_rows[size_t(a_row)].value(a_column) : QVariant();
    }

    void setValue(int a_row, int a_column, const QVariant& a_value) override { updateData(a_row, a_column, a_value); }

    void push_back(const T& a_row) { m_rows.push_back(a_row); }

    bool updateData(int a_row, int a_column, const QVariant& a_value)
    {
        if (m_readOnly || !isRow(a_row))
            return false;
        m_rows[size_t(a_row)].setValue(a_column, a_value);
        if (m_callback)
            m_callback(m_callbackData);
        notifyObservers();
        return true;
    }

    std::vector<T> m_rows;

private:
    bool isRow(int a_row) const { return a_row >= 0 && size_t(a_row) < m_rows.size(); }

    void addColumns(std::nullptr_t) {}
    template <typename... Rest>
    void addColumns(const char* a_name, QVariant::Type a_type, Rest... a_rest)
    {
        if (!a_name)
            return;
        m_columnNames.push_back(a_name);
        m_columnTypes.push_back(a_type);
        addColumns(a_rest...);
    }
};

// One row of the event log; the strings hold UTF-8.
struct EventLogItem {
    std::string m_time; // local time as "dd/MM/yyyy hh:mm:ss.zzz"
    std::string m_location;
    std::string m_message;

    QVariant value(int a_column) const;
    void setValue(int a_column, const QVariant& a_value);
};

extern const char* const k_eventLogTimeFormat;

// The in-memory log; read-only, columns "Time", "Location" and "Message".
class EventLog : public GenericTable<EventLogItem> {
public:
    EventLog();
    void LogMessage(const char* a_location, const char* a_message);
    void LogError(const char* a_location, const char* a_message);

private:
    void addRow(const char* a_location, const std::string& a_message);
};

// The framework logger that turns each message into an event-log row.
class UiLogger : public Logger {
public:
    void init(EventLog* a_log);
    void logMessage(yqLogLevel a_level, const char* a_location, const char* a_message) override;

private:
    EventLog* m_log = nullptr;
};

// Shows a GenericTableBase in a QTableView and reloads on every change.
class GenericTableUI : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GenericTableUI(QObject* a_parent = nullptr);
    ~GenericTableUI() override;

    void init(GenericTableBase* a_table, QTableView* a_view);
    static void updateCallback(void* a_model);
    void reload();
    bool isValid(int a_row, int a_column) const;

    int rowCount(const QModelIndex& a_parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& a_parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& a_index, int a_role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& a_index, const QVariant& a_value, int a_role = Qt::EditRole) override;
    QVariant headerData(int a_section, Qt::Orientation a_orientation, int a_role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& a_index) const override;

private:
    bool isValid(const QModelIndex& a_index) const;
    bool isBoolColumn(int a_column) const;

    QTableView* m_view = nullptr;
    GenericTableBase* m_table = nullptr;
};
